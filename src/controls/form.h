#pragma once
// A secondary window as the classic forms behaved: created once and shown modally again
// and again. The first showing is centred on the window that owns it and starts on its
// first control; later showings come back where the user left the window, with the focus
// where it was. The controls are placed anew when the font changes.

#include <QDialog>

namespace controls {

class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget* owner = nullptr);

protected:
    // The control that has the focus the first time the window shows.
    virtual QWidget* firstFocus() const = 0;
    // Places the controls for the window's current font.
    virtual void layOutControls() = 0;

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool shownBefore_ = false;
};

} // namespace controls
