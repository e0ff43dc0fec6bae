// The three windows in the form font: every control where the window's design puts it,
// every label, caption and film-list number whole in its box. Run under the offscreen
// platform and once more in a real X server, whose fonts are drawn by another path.

#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QToolTip>

#include "controls/actorcombo.h"
#include "controls/filmgrid.h"
#include "controls/fonts.h"
#include "controls/maskdateedit.h"
#include "controls/memo.h"
#include "controls/spinedit.h"
#include "mainwindow_harness.h"

using testsupport::MainWindowHarness;

namespace {

std::string recordNumbered(const QString& num, const QString& name) {
    return testsupport::catalogLineOf({num,
                                       name,
                                       QStringLiteral("1"),
                                       {},
                                       QStringLiteral("01.02.2003"),
                                       {},
                                       {},
                                       QStringLiteral(".  .")});
}

QString boxText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The room a push button leaves for its caption, inside its frame and margins.
QRect captionRoom(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

// The caption as drawn: "&" marks the underlined letter and takes no room.
QString shownCaption(QString caption) {
    return caption.remove(QLatin1Char('&'));
}

// Every label and push button directly on panel shows its whole text, and no label
// reaches into another control.
void checkTextsWhole(const QWidget* panel) {
    const QList<QWidget*> controls =
        panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget* control : controls) {
        if (!control->isVisibleTo(panel))
            continue;
        const QFontMetrics metrics(control->font());
        if (const auto* label = qobject_cast<const QLabel*>(control);
            label && !label->text().isEmpty()) {
            const QRect room = label->contentsRect();
            QVERIFY2(metrics.horizontalAdvance(label->text()) <= room.width() &&
                         metrics.height() <= room.height(),
                     qPrintable(label->text() + QLatin1Char(' ') + boxText(label->geometry())));
            for (const QWidget* other : controls)
                if (other != control && other->isVisibleTo(panel))
                    QVERIFY2(!label->geometry().intersects(other->geometry()),
                             qPrintable(label->text() + QStringLiteral(" overlaps ") +
                                        other->metaObject()->className() + QLatin1Char(' ') +
                                        boxText(other->geometry())));
        }
        if (const auto* button = qobject_cast<const QPushButton*>(control)) {
            const QRect room = captionRoom(button);
            const QString caption = shownCaption(button->text());
            QVERIFY2(metrics.horizontalAdvance(caption) <= room.width() &&
                         metrics.height() <= room.height(),
                     qPrintable(caption + QLatin1Char(' ') + boxText(room)));
        }
    }
}

} // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT

    // The first catalog row of the film list whose cell shows the given text.
    static int rowShowing(const controls::FilmGrid* grid, int column, const QString& text) {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, column).data().toString() == text)
                return r;
        return -1;
    }

private slots:
    void eachWindowUsesTheChosenFaces() {
        MainWindowHarness h;
        QVERIFY(h.start());
        // What is drawn, not merely asked for: a face the system lacks would be replaced
        // by some other one without a word.
        const QStringList sans{QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")};
        for (const QWidget* window : std::initializer_list<const QWidget*>{
                 h.window.get(), h.exportDialog.get(), h.about.get(), h.window->mmMenu}) {
            const QFontInfo drawn(window->font());
            QVERIFY2(sans.contains(drawn.family()), qPrintable(drawn.family()));
            QCOMPARE(drawn.family(), window->font().family());
            QCOMPARE(drawn.pixelSize(), 11);
        }
        const QFontInfo title(h.about->Label1->font());
        QVERIFY2(QStringList({"Times New Roman", "Liberation Serif"}).contains(title.family()),
                 qPrintable(title.family()));
        QVERIFY(title.bold());
        QCOMPARE(title.pixelSize(), 48);
    }

    void mainWindowControlsHaveTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("edName") << "edName" << QRect(16, 24, 193, 21);
        QTest::newRow("edRol") << "edRol" << QRect(16, 72, 193, 21);
        QTest::newRow("mmText") << "mmText" << QRect(16, 120, 193, 89);
        QTest::newRow("edDate") << "edDate" << QRect(224, 72, 113, 21);
        QTest::newRow("seKol") << "seKol" << QRect(224, 24, 49, 22);
        QTest::newRow("edOut") << "edOut" << QRect(16, 240, 193, 21);
        QTest::newRow("edDatOut") << "edDatOut" << QRect(224, 240, 49, 21);
        QTest::newRow("btAdd") << "btAdd" << QRect(224, 184, 113, 25);
        QTest::newRow("btChange") << "btChange" << QRect(360, 240, 97, 25);
        QTest::newRow("Button1") << "Button1" << QRect(224, 120, 113, 25);
        QTest::newRow("sgTabl") << "sgTabl" << QRect(360, 24, 201, 209);
        QTest::newRow("btDel") << "btDel" << QRect(464, 240, 97, 25);
        QTest::newRow("Label1") << "Label1" << QRect(16, 8, 0, 0);
        QTest::newRow("Label2") << "Label2" << QRect(16, 56, 0, 0);
        QTest::newRow("Label3") << "Label3" << QRect(16, 104, 0, 0);
        QTest::newRow("Label4") << "Label4" << QRect(224, 8, 0, 0);
        QTest::newRow("Label5") << "Label5" << QRect(224, 56, 0, 0);
        QTest::newRow("Label6") << "Label6" << QRect(16, 224, 0, 0);
        QTest::newRow("Label7") << "Label7" << QRect(224, 224, 0, 0);
        QTest::newRow("Label8") << "Label8" << QRect(360, 8, 0, 0);
    }

    // Labels (an empty size above) take the size of their text; only their place is given.
    void mainWindowControlsHaveTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        MainWindowHarness h;
        QVERIFY(h.start());
        TfmCatalog& w = *h.window;
        const std::map<QString, QWidget*> controls = {
            {"edName", w.edName},     {"edRol", w.edRol},   {"mmText", w.mmText},
            {"edDate", w.edDate},     {"seKol", w.seKol},   {"edOut", w.edOut},
            {"edDatOut", w.edDatOut}, {"btAdd", w.btAdd},   {"btChange", w.btChange},
            {"Button1", w.Button1},   {"sgTabl", w.sgTabl}, {"btDel", w.btDel},
            {"Label1", w.Label1},     {"Label2", w.Label2}, {"Label3", w.Label3},
            {"Label4", w.Label4},     {"Label5", w.Label5}, {"Label6", w.Label6},
            {"Label7", w.Label7},     {"Label8", w.Label8}};
        QWidget* control = controls.at(name);
        if (geometry.isEmpty())
            QCOMPARE(control->pos(), geometry.topLeft());
        else
            QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->parentWidget(), w.Panel1);
    }

    void mainWindowTextsAreWhole() {
        MainWindowHarness h;
        QVERIFY(h.start());
        TfmCatalog& w = *h.window;
        QCOMPARE(w.Panel1->size(), QSize(574, 270));
        QCOMPARE(w.size(), QSize(574, 270 + w.mmMenu->height()));
        checkTextsWhole(w.Panel1);
        // The eight positions of the date given, in its 49 pixels.
        w.edDatOut->setFromStored(
            QStringLiteral("00.00.00").replace(u'.', regional::dateSeparator()));
        w.edDatOut->setFocus();
        w.edDatOut->setCursorPosition(8);
        w.edDatOut->repaint(); // the scrolling is worked out when painting
        const QRect caret = w.edDatOut->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QVERIFY2(caret.center().x() >=
                     w.edDatOut->fontMetrics().horizontalAdvance(w.edDatOut->displayText()),
                 "the date field scrolls its text");
    }

    // Every number a catalog can hold, and the widest, in the cells of its column.
    void numberCellsShowEveryNumberWhole() {
        MainWindowHarness h(recordNumbered("1000", "Первый") + recordNumbered("1198", "Второй") +
                            recordNumbered("1199", "Третий") + recordNumbered("9999", "Последний"));
        QVERIFY(h.start());
        controls::FilmGrid* grid = h.window->sgTabl;
        // The column's 30 pixels hold the grid line too.
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        const QFontMetrics metrics(grid->font());
        const int room = cell.width() - controls::FilmGrid::kTextIndent;
        int widest = 0;
        for (int n = 1000; n <= 9999; ++n)
            widest = std::max(widest, metrics.horizontalAdvance(QStringLiteral(" %1").arg(n)));
        QVERIFY2(widest <= room, qPrintable(QStringLiteral("%1 > %2").arg(widest).arg(room)));

        // And the cell draws it there: two numbers that differ only in their last digit
        // look different, as they did not when the last digit fell outside the text's room.
        const QImage shown = grid->viewport()->grab().toImage();
        const auto numberCell = [&](const QString& text) {
            const int row = rowShowing(grid, 0, text);
            return shown.copy(grid->visualRect(grid->model()->index(row, 0)));
        };
        QVERIFY(numberCell(QStringLiteral(" 1198")) != numberCell(QStringLiteral(" 1199")));
    }

    // A name wider than its column is cut at the column's edge: resting the pointer on it
    // shows it whole, and a name that fits shows no tip.
    void namesTooWideForTheirColumnShowWholeInATip() {
        const QString wide(35, QChar(0x0416)); // Ж, the widest Cyrillic letter
        MainWindowHarness h(recordNumbered("1", wide) + recordNumbered("2", "Дом у реки"));
        QVERIFY(h.start());
        controls::FilmGrid* grid = h.window->sgTabl;
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        QVERIFY(QFontMetrics(grid->font()).horizontalAdvance(wide) > cell.width());

        for (const auto& [row, tip] : {std::pair{0, wide}, std::pair{1, QString()}}) {
            QToolTip::hideText();
            QTRY_VERIFY(!QToolTip::isVisible());
            const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
            QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
            QApplication::sendEvent(grid->viewport(), &help);
            QCOMPARE(QToolTip::isVisible(), !tip.isEmpty());
            if (!tip.isEmpty())
                QCOMPARE(QToolTip::text().trimmed(), tip);
        }
        QToolTip::hideText();
    }

    void exportDialogAsDesigned() {
        MainWindowHarness h;
        QVERIFY(h.start());
        TfmExport& dialog = *h.exportDialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.size(), QSize(253, 101));
        QCOMPARE(dialog.Panel1->geometry(), QRect(0, 0, 253, 101));
        QCOMPARE(dialog.Label1->geometry(), QRect(16, 16, 226, 13));
        QCOMPARE(dialog.Label2->geometry(), QRect(32, 32, 190, 13));
        QCOMPARE(dialog.Button1->geometry(), QRect(32, 56, 89, 25));
        QCOMPARE(dialog.Button2->geometry(), QRect(136, 56, 89, 25));
        checkTextsWhole(dialog.Panel1);
        dialog.hide();
    }

    void aboutWindowAsDesigned() {
        MainWindowHarness h;
        QVERIFY(h.start());
        TfmAbout& about = *h.about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.size(), QSize(283, 167));
        QCOMPARE(about.Panel1->geometry(), QRect(0, 0, 283, 167));
        QCOMPARE(about.Image1->geometry(), QRect(8, 8, 47, 47));
        QCOMPARE(about.Label1->pos(), QPoint(64, 8));
        QCOMPARE(about.Label2->pos(), QPoint(8, 64));
        QCOMPARE(about.Label3->pos(), QPoint(8, 80));
        QCOMPARE(about.Label5->pos(), QPoint(200, 96));
        QCOMPARE(about.Label4->pos(), QPoint(8, 144));
        QCOMPARE(about.Edit1->geometry(), QRect(128, 112, 145, 21));
        QCOMPARE(about.Edit2->geometry(), QRect(128, 136, 145, 21));
        checkTextsWhole(about.Panel1);
        // The addresses show whole, not scrolled.
        for (QLineEdit* edit : {about.Edit1, about.Edit2}) {
            edit->setCursorPosition(edit->text().size());
            edit->repaint();
            const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            QVERIFY2(caret.center().x() >= edit->fontMetrics().horizontalAdvance(edit->text()),
                     qPrintable(edit->text()));
        }
        about.hide();
    }
};

BRELVO_GUI_TEST_MAIN(WindowLayoutTest)

#include "window_layout_test.moc"
