#include "controls/form.h"

#include <QShowEvent>

#include "controls/dialogs.h"

namespace controls {

Form::Form(QWidget* owner) : QDialog(owner) {
    // Moving the window also keeps QDialog from centring it again at a later showing.
    if (owner)
        centreAtFirstShowing(
            this, [owner] { return owner->window()->frameGeometry(); }, owner->window());
}

void Form::showEvent(QShowEvent* event) {
    if (!event->spontaneous() && !shownBefore_) {
        shownBefore_ = true;
        if (QWidget* first = firstFocus())
            first->setFocus();
    }
    // Later showings need nothing: a hidden window keeps its focus widget, which gets the
    // focus back when the window is active again.
    QDialog::showEvent(event);
}

void Form::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        layOutControls();
    QDialog::changeEvent(event);
}

} // namespace controls
