#pragma once
// The help window "Справка": a short guide to the program, from its resources, with links
// that jump to its sections. Not modal: the user reads it beside the main window, which
// keeps working. There is one, shown again where it was; Escape and the close box hide it.

#include <QWidget>

class QTextBrowser;

class TfmHelp : public QWidget {
    Q_OBJECT
public:
    // The guide's page in the program's resources.
    static const QString kGuideUrl;

    explicit TfmHelp(QWidget* owner);

    QTextBrowser* Browser = nullptr;

    // Shows the window, or brings it to the front when it is open already, with the
    // keyboard.
    void present();
};
