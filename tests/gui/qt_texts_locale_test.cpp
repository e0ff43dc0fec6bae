// Qt's own texts in the program's windows read in Russian, whatever the system's language:
// the context menus of the entry fields and the file dialog that Qt draws, over a real main
// window, opened with the mouse and the menu as a user opens them.

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include "controls/actorcombo.h"
#include "controls/maskdateedit.h"
#include "controls/memo.h"
#include "controls/spinedit.h"
#include "gui_input.h"
#include "mainwindow_harness.h"

using testsupport::MainWindowHarness;

namespace {

// The items of the menu that open() pops up, each as it reads without its key, a
// separator as "-"; empty when no menu opened.
QStringList popupItems(const std::function<void()>& open) {
    QStringList items;
    bool ran = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (ran || !menu || !menu->isVisible())
            return;
        ran = true;
        for (const QAction* a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text().section(u'\t', 0, 0));
        menu->close();
    });
    poll.start();
    open();
    // Nothing shown in time leaves the list empty, which the caller's comparison names.
    (void)QTest::qWaitFor([&] { return ran; }, 2000);
    return items;
}

// The texts of the labels and the buttons of the file dialog that open() shows, read while
// it is open; the dialog is then cancelled.
QStringList fileDialogTexts(const std::function<void()>& open) {
    QStringList texts;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !texts.isEmpty())
            return;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (label->isVisibleTo(dialog))
                texts << label->text();
        for (const QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isVisibleTo(dialog))
                texts << button->text();
        dialog->reject();
    });
    poll.start();
    open();
    return texts;
}

const QStringList kTextFieldMenu{
    "&Отменить действие", "&Повторить действие", "-",       "&Вырезать",
    "&Копировать",        "В&ставить",           "Удалить", "-",
    "Выделить всё"};

} // namespace

class QtTextsTest : public QObject {
    Q_OBJECT
private slots:
    void contextMenusOfTheFields_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("items");
        for (const char* field : {"name", "actor", "note", "date given", "given to"})
            QTest::newRow(field) << field << kTextFieldMenu;
        QTest::newRow("disk count")
            << "disk count"
            << kTextFieldMenu.mid(0, 8) +
                   QStringList{"&Выделить всё", "-", "Шаг вв&ерх", "Шаг вн&из", "-"};
    }
    // A right click in a field, as the user opens the menu with the mouse.
    void contextMenusOfTheFields() {
        QFETCH(QString, field);
        QFETCH(QStringList, items);
        MainWindowHarness h;
        QVERIFY(h.start());
        TfmCatalog& w = *h.window;
        const std::map<QString, QWidget*> fields{
            {"name", w.edName},
            {"actor", w.edRol->lineEdit()},
            {"note", static_cast<QPlainTextEdit*>(w.mmText)->viewport()},
            {"date given", w.edDatOut},
            {"given to", w.edOut},
            {"disk count", w.seKol},
        };
        QWidget* at = fields.at(field);
        QCOMPARE(popupItems([&] {
                     guitest::mouse(QTest::MouseClick, at, at->rect().center(), Qt::NoModifier,
                                    Qt::RightButton);
                 }),
                 items);
    }

    // The file dialogs of the table's import and export, where Qt draws its own.
    void fileDialogsSpeakRussian() {
        MainWindowHarness h;
        QVERIFY(h.start());
        TfmCatalog& w = *h.window;
        const QStringList reading = fileDialogTexts([&] { w.TableImportItem->trigger(); });
        for (const char* text : {"Перейти к:", "&Имя файла:", "Типы файлов:", "&Открыть", "Отмена"})
            QVERIFY2(reading.contains(QString::fromUtf8(text)), qPrintable(reading.join(" | ")));
        const QStringList writing = fileDialogTexts([&] { w.TableExportItem->trigger(); });
        for (const char* text : {"Перейти к:", "&Имя файла:", "&Сохранить", "Отмена"})
            QVERIFY2(writing.contains(QString::fromUtf8(text)), qPrintable(writing.join(" | ")));
        // Nothing English is left on them.
        for (const QString& text : reading + writing)
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))) ||
                         text.contains(QStringLiteral("CSV")),
                     qPrintable(text));
        QVERIFY(h.messages.texts.isEmpty());
    }
};

BRELVO_GUI_TEST_MAIN(QtTextsTest)
#include "qt_texts_locale_test.moc"
