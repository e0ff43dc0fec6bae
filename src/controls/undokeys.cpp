#include "controls/undokeys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace controls {

namespace {

enum class Key { None, Undo, Redo };

Key undoKey(const QKeyEvent* event) {
    const QKeyCombination key = event->keyCombination();
    if (key == QKeyCombination(Qt::ControlModifier, Qt::Key_Z) ||
        event->matches(QKeySequence::Undo))
        return Key::Undo;
    if (key == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
        event->matches(QKeySequence::Redo))
        return Key::Redo;
    return Key::None;
}

// The field's own undo and redo, whichever kind of edit it is.
struct Edit {
    QLineEdit* line = nullptr;
    QPlainTextEdit* text = nullptr;

    explicit Edit(QObject* field) {
        text = qobject_cast<QPlainTextEdit*>(field);
        line = qobject_cast<QLineEdit*>(field);
        if (!line && !text) // a combo box or a spin box edits in a line edit of its own
            line = field->findChild<QLineEdit*>();
    }
    bool has(Key key) const {
        if (line)
            return !line->isReadOnly() &&
                   (key == Key::Undo ? line->isUndoAvailable() : line->isRedoAvailable());
        if (text)
            return !text->isReadOnly() && (key == Key::Undo ? text->document()->isUndoAvailable()
                                                            : text->document()->isRedoAvailable());
        return false;
    }
    void act(Key key) const {
        if (line)
            key == Key::Undo ? line->undo() : line->redo();
        else if (text)
            key == Key::Undo ? text->undo() : text->redo();
    }
};

class UndoKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        const Key key = undoKey(static_cast<QKeyEvent*>(event));
        if (key == Key::None)
            return false;
        const Edit edit(watched);
        const bool own = edit.has(key);
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepted, the key comes to the field as a key press; ignored, a shortcut
            // takes it.
            event->setAccepted(own);
            return true;
        }
        // Done here rather than by the field, which may not know Ctrl+Y (Linux desktops
        // redo with Ctrl+Shift+Z).
        if (own)
            edit.act(key);
        return true;
    }
};

} // namespace

void shareUndoKeys(QWidget* field) {
    field->installEventFilter(new UndoKeys(field));
}

} // namespace controls
