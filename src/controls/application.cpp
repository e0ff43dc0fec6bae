#include "controls/application.h"

#include <QTranslator>

#include "controls/dialogs.h"
#include "controls/fonts.h"

namespace controls {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // One font for every window, the message windows and the menus included: a secondary
    // window does not take its owner's font, only the application's.
    setFont(formFont());
    // What Qt itself draws (an entry field's context menu, the buttons of its dialogs, its
    // file dialog) speaks Russian as the program does, whatever the system's language; the
    // translation is compiled in, so the one-file Windows program has it as well.
    auto* qtWords = new QTranslator(this);
    if (qtWords->load(QStringLiteral(":/translations/qtbase_ru.qm")))
        installTranslator(qtWords);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    // A handler that fails stops where it failed; what it changed stays changed. The
    // innermost dispatch catches the failure, so a dialog whose own loop was running
    // keeps running and stays open once the box is closed.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(error);
        return true;
    }
}

void Application::showException(const std::exception& error) {
    showErrorBox(QString::fromUtf8(error.what()));
}

} // namespace controls
