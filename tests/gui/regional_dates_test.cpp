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
    void formatsAreFittedToTheDateField_data();
    void formatsAreFittedToTheDateField();
    void todayFitsTheDateField();
    void addStoresTheDateTheFieldShows();
};

// Short date formats of regional settings as Qt gives them (from Windows' own, such as
// "dd-MMM-yy", as well), and what the catalog uses: the user's order and separator,
// numbers only, at most ten characters.
void RegionalDatesTest::formatsAreFittedToTheDateField_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("fitted");
    QTest::addColumn<QString>("christmasEve"); // 24 December 2026 in the fitted format
    const struct {
        const char* name;
        const char* format;
        const char* fitted;
        const char* date;
    } cases[] = {
        {"numeric, fits", "dd.MM.yyyy", "dd.MM.yyyy", "24.12.2026"},
        {"American", "M/d/yy", "M/d/yy", "12/24/26"},
        {"ISO", "yyyy-MM-dd", "yyyy-MM-dd", "2026-12-24"},
        {"month name, day first", "dd-MMM-yy", "dd-MM-yy", "24-12-26"},
        {"long month name, day first", "d-MMMM-yyyy", "d-MM-yyyy", "24-12-2026"},
        {"month name, year first", "yyyy/MMM/dd", "yyyy/MM/dd", "2026/12/24"},
        {"month name, month first", "MMM.dd.yy", "MM.dd.yy", "12.24.26"},
        {"month name between spaces", "d MMM yyyy", "d.MM.yyyy", "24.12.2026"},
        {"weekday in front", "ddd dd.MM.yy", "dd.MM.yy", "24.12.26"},
        {"weekday at the end", "dd/MM/yy dddd", "dd/MM/yy", "24/12/26"},
        {"Hungarian, too long", "yyyy. MM. dd.", "yyyy.MM.dd", "2026.12.24"},
        {"Bulgarian, a word", "d.MM.yy 'г'.", "d.MM.yy", "24.12.26"},
        {"Arabic, direction marks", "d\u200F/M\u200F/yyyy", "d/M/yyyy", "24/12/2026"},
        {"no year", "dd.MM", "MM/dd/yy", "12/24/26"},
    };
    for (const auto& c : cases)
        QTest::newRow(c.name) << QString::fromUtf8(c.format) << QString::fromUtf8(c.fitted)
                              << QString::fromUtf8(c.date);
}

void RegionalDatesTest::formatsAreFittedToTheDateField() {
    QFETCH(QString, format);
    QFETCH(QString, fitted);
    QFETCH(QString, christmasEve);
    QCOMPARE(regional::fittedDateFormat(format), fitted);
    QCOMPARE(QDate(2026, 12, 24).toString(fitted), christmasEve);
}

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
    QCOMPARE(regional::shortDateFormat(), QString::fromUtf8(c->stored));

    const QString today = regional::todayDateText();
    QVERIFY2(today.size() <= 10, qPrintable(today));
    bool encodable = false;
    regional::toCp1251(today, &encodable);
    QVERIFY(encodable);
    // It reads back as today (a two-digit year as the same last two digits).
    const QDate read = QDate::fromString(today, regional::shortDateFormat());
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
    QCOMPARE(w.edDate->text(), regional::todayDateText());
    testsupport::typeText(w.edName, QStringLiteral("Film"));
    testsupport::clickButton(w.btAdd);
    QCOMPARE(h.messages.texts, QStringList());
    const catalog::Record stored = catalog::readCatalogLine(h.baseText());
    QCOMPARE(regional::fromCp1251(stored.Date), regional::todayDateText());
    QCOMPARE(h.baseText().size(), std::size_t(167));
}

BRELVO_GUI_TEST_MAIN(RegionalDatesTest)
#include "regional_dates_test.moc"
