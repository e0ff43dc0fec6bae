#include "controls/form.h"

#include <QShowEvent>

#include "controls/dialogs.h"

namespace controls {

void Form::showEvent(QShowEvent* event) {
    if (!event->spontaneous() && !shownBefore_) {
        shownBefore_ = true;
        // Moving the window here also keeps QDialog from centring it again later.
        if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
            centreWindow(this, owner->frameGeometry());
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
