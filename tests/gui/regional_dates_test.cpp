// Today's date under short date formats that do not fit the catalog's ten-character date
// field as they stand (or hold marks the code page lacks): the program stores a fitted
// form that still reads as today, and shows the user exactly what it stores. CTest runs
// this program under several such locales.

#include <QDate>
#include <QLineEdit>
#include <QLocale>

#include "mainwindow_harness.h"

using testsupport::MainWindowHarness;

class RegionalDatesTest : public QObject {
    Q_OBJECT
private slots:
    void todayFitsTheDateField();
    void addStoresTheDateTheFieldShows();
};

void RegionalDatesTest::todayFitsTheDateField() {
    const struct {
        const char* locale;
        const char* own; // the locale's own short format, for the record
        const char* stored;
    } cases[] = {
        {"hu_HU", "yyyy. MM. dd.", "yyyy.MM.dd"}, {"bg_BG", "d.MM.yy 'г'.", "d.MM.yy"},
        {"ko_KR", "yy. M. d.", "yy.M.d"},         {"ar_EG", "d\u200F/M\u200F/yyyy", "d/M/yyyy"},
        {"ru_RU", "dd.MM.yyyy", "dd.MM.yyyy"}, // fits: unchanged
    };
    const QLocale system = QLocale::system();
    const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const auto& c) {
        return system.name() == QLatin1String(c.locale);
    });
    if (c == std::end(cases))
        QSKIP(qPrintable("no case for the locale " + system.name()));
    QCOMPARE(system.dateFormat(QLocale::ShortFormat), QString::fromUtf8(c->own));
    QCOMPARE(platform::shortDateFormat(), QString::fromUtf8(c->stored));

    const QString today = platform::todayDateText();
    QVERIFY2(today.size() <= 10, qPrintable(today));
    bool encodable = false;
    platform::toCp1251(today, &encodable);
    QVERIFY(encodable);
    // It reads back as today (a two-digit year as the same last two digits).
    const QDate read = QDate::fromString(today, platform::shortDateFormat());
    const QDate now = QDate::currentDate();
    QVERIFY(read.isValid());
    QCOMPARE(read.day(), now.day());
    QCOMPARE(read.month(), now.month());
    QCOMPARE(read.year() % 100, now.year() % 100);
}

void RegionalDatesTest::addStoresTheDateTheFieldShows() {
    MainWindowHarness h;
    QVERIFY(h.start());
    TfmCatalog& w = *h.window;
    QCOMPARE(w.edDate->text(), platform::todayDateText());
    testsupport::typeText(w.edName, QStringLiteral("Film"));
    testsupport::clickButton(w.btAdd);
    QCOMPARE(h.messages.texts, QStringList());
    const catalog::Record stored = catalog::readCatalogLine(h.baseText());
    QCOMPARE(platform::fromCp1251(stored.Date), platform::todayDateText());
    QCOMPARE(h.baseText().size(), std::size_t(167));
}

BRELVO_GUI_TEST_MAIN(RegionalDatesTest)
#include "regional_dates_test.moc"
