#pragma once
// The real main window over a catalog folder of its own, for widget tests: the three
// windows as the program creates them, message windows caught and answered, and keys
// typed as a user types them.

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

#include "forms/About.h"
#include "forms/Export.h"
#include "forms/Find.h"
#include "forms/Loans.h"
#include "forms/brelvo.h"
#include "controls/application.h"
#include "controls/form.h"
#include "controls/filmgrid.h"
#include "gui_testmain.h"
#include "regional/regional.h"
#include "tempdir.h"

namespace testsupport {

// Answers every message window (the one-line message dialog, the error message box) that
// becomes modal while it lives, pressing its OK button, and keeps what they said.
class MessageCatcher : public QObject {
public:
    MessageCatcher() {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }
    QStringList texts;
    QStringList titles;
    QList<bool> critical; // the stop icon: an error message box
    // Runs while a message window is open, before it is answered: what happens meanwhile
    // outside the program.
    std::function<void()> whileOpen;

private:
    void poll() {
        QWidget* w = QApplication::activeModalWidget();
        // The program's own windows and the file dialogs (with the questions they ask) are
        // the test's to answer.
        if (!w || qobject_cast<controls::Form*>(w) || qobject_cast<QFileDialog*>(w) ||
            qobject_cast<QFileDialog*>(w->parentWidget()))
            return;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            texts << box->text();
            critical << (box->icon() == QMessageBox::Critical);
        } else {
            QStringList labels;
            for (auto* label : w->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    labels << label->text();
            texts << labels.join(QLatin1Char('\n'));
            critical << false;
        }
        titles << w->windowTitle();
        if (whileOpen)
            std::exchange(whileOpen, nullptr)();
        const auto buttons = w->findChildren<QPushButton*>();
        if (!buttons.isEmpty())
            buttons.front()->click();
        else
            w->close();
    }
    QTimer timer_;
};

// Sends each character as its own key press, as a keyboard does (QTest::keyClicks cannot
// type Cyrillic).
inline void typeText(QWidget* w, const QString& text) {
    for (QChar ch : text) {
        int key = Qt::Key_unknown;
        if (ch.unicode() < 128 && ch.isLetterOrNumber())
            key = ch.toUpper().unicode();
        else if (ch == QLatin1Char(' '))
            key = Qt::Key_Space;
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(key), QString(ch), Qt::NoModifier);
    }
}

inline void pressKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QString text;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        text = QStringLiteral("\r");
    else if (key == Qt::Key_Backspace)
        text = QStringLiteral("\b");
    else if (key == Qt::Key_Escape)
        text = QStringLiteral("\x1b");
    QTest::sendKeyEvent(QTest::Click, w, key, text, mods);
}

// Clicks a button with the mouse, so that the click arrives as an event, as the user's
// does, and what escapes its handler reaches the application object.
inline void clickButton(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Runs body once a modal window of type T is active, opening it with open(); returns when
// the window has closed, true when body ran. Whatever body leaves open is closed, so a
// failed check cannot leave the test waiting. The window is watched for rather than waited
// for once: open() may itself process events before the window shows.
template <class T>
bool withModal(const std::function<void()>& open, const std::function<void(T&)>& body) {
    bool ran = false;
    int inactiveTicks = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        T* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (ran || !window)
            return;
        if (QApplication::activeWindow() != window || !QApplication::focusWidget()) {
            if (++inactiveTicks > 1000)
                window->reject();
            return;
        }
        ran = true;
        poll.stop();
        body(*window);
        if (window->isVisible())
            window->reject();
    });
    poll.start();
    open();
    poll.stop();
    return ran;
}

// The main window with its two secondary windows, over a temporary catalog folder.
class MainWindowHarness {
public:
    // base: the catalog file's content; nullopt for no file at all.
    explicit MainWindowHarness(std::optional<std::string> base = std::string()) {
        if (base)
            writeFile(basePath(), *base);
    }

    // Creates and shows the windows and waits for the loading at the first activation.
    bool start() {
        window = std::make_unique<TfmCatalog>(catalog, dir.path());
        about = std::make_unique<TfmAbout>(window.get());
        exportDialog =
            std::make_unique<TfmExport>(window->catalog.records, dir.path(), window.get());
        window->fmAbout = about.get();
        window->fmExport = exportDialog.get();
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        // Loading runs just after the activation.
        return QTest::qWaitFor([this] { return !window->catalog.BasePath.empty(); }) &&
               (QCoreApplication::processEvents(), true);
    }

    std::string basePath() const { return dir.file("base.txt"); }
    std::string baseText() const { return readFile(basePath()); }

    // Film list cell as shown (row 0 is the header).
    QString filmCell(int row, int column) const {
        return regional::fromCp1251(window->catalog.records.filmCell(row, column));
    }
    int rowCount() const { return window->catalog.records.rowCount(); }

    // Clicks a cell of the film list with the mouse: grid row (1 = first record) and column.
    void clickFilmRow(int row, int column = 1) {
        controls::FilmGrid* grid = window->sgTabl;
        const QRect cell = grid->visualRect(grid->model()->index(row - 1, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    ~MainWindowHarness() {
        exportDialog.reset();
        about.reset();
        window.reset();
    }

    TempDir dir;
    MessageCatcher messages;
    // As in the program, the catalog outlives the windows.
    catalog::Catalog catalog;
    std::unique_ptr<TfmCatalog> window;
    std::unique_ptr<TfmAbout> about;
    std::unique_ptr<TfmExport> exportDialog;
};

// A catalog line of the file as the program writes it, from UTF-8 field texts.
inline std::string catalogLineOf(const QStringList& fields) {
    catalog::Record r;
    for (int c = 0; c < catalog::kColumnCount && c < fields.size(); ++c)
        r[c] = regional::toCp1251(fields[c]);
    return catalog::catalogLine(r) + "\r\n";
}

// A catalog file of such lines, one a record.
inline std::string catalogOf(std::initializer_list<QStringList> records) {
    std::string text;
    for (const QStringList& fields : records)
        text += catalogLineOf(fields);
    return text;
}

// The six films that the widget tests of searching, lending and undo share: four of them
// lent, two to one person written in two cases, one since "давно" (no date) with a disk
// count that is no number; an "Ё" and the "??" of letters the code page lacks in the notes.
// No field ends in a space, which loading would trim: a rewrite of the records loaded gives
// this file again, byte for byte.
inline std::string sixFilms() {
    return catalogOf({
        {"1", "Ирония судьбы", "2", "Андрей Мягков", "01.01.26", "новогодний фильм", "Маша",
         "31.12.25"},
        {"2", "Служебный роман", "1", "Алиса Фрейндлих", "01.01.26", "", "", ""},
        {"3", "Гараж", "1", "Лия Ахеджакова", "01.01.26", "Рязанов, ЁЛКИ", "Борис", " 5. 1.26"},
        {"4", "Берёзка", "x", "Андрей Миронов", "01.01.26", "", "маша", "давно"},
        {"5", "Жестокий романс", "3", "Никита Михалков", "01.01.26", "", "Алексей", "15.03.99"},
        {"6", "Вокзал для двоих", "1", "Олег Басилашвили", "01.01.26", "Что?? Где??", "", ""},
    });
}

} // namespace testsupport
