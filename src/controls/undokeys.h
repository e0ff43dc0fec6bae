#pragma once
// Ctrl+Z and Ctrl+Y shared between an entry field and its window's menu.

class QWidget;

namespace controls {

// Ctrl+Z (Ctrl+Y) in field undoes (redoes) the typing there while the field has some of its
// own to undo (redo), as edit fields do everywhere; otherwise the key is the window's, as if
// the field did not know it, so that a menu command with that shortcut takes it. What the
// field has to undo is what it keeps itself: setting its text anew, as filling the fields
// does, leaves it nothing. field: a line edit, an editable combo box, a spin box or a plain
// text edit.
void shareUndoKeys(QWidget* field);

} // namespace controls
