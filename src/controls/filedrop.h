#pragma once
// A file dragged from a file manager and dropped onto a window. The window takes it
// wherever it lands, also on a control that takes dropped text (where the file's name
// would otherwise be typed in), and hands on its path once the drop is over: the source's
// drag has ended by then, so a modal window that the path opens holds up nothing of it.
// Drops of anything else, of several files or while a modal window is open go where
// they would go without it.

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace controls {

class FileDrop : public QObject {
public:
    // Watches window and its controls; dropped is called with the path of a file dropped.
    FileDrop(QWidget* window, std::function<void(const QString&)> dropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<void(const QString&)> dropped_;
};

} // namespace controls
