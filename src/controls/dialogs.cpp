#include "controls/dialogs.h"

#include <algorithm>

#include "regional/regional.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMargins>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

namespace controls {

namespace {

// The window a message belongs to: the innermost modal dialog when one is open, so that
// the message stacks above it, else the active window. Either may be none at start-up.
QWidget* messageParent() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QScreen* messageScreen(const QWidget* parent) {
    if (parent && parent->screen())
        return parent->screen();
    return QGuiApplication::primaryScreen();
}

// Centred on the screen with its frame, which is known only once the window is shown.
class MessageDialog : public QDialog {
public:
    MessageDialog(QWidget* parent, QRect area)
        : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint),
          area_(area) {}

    void centre() { move(area_.center() - QRect(QPoint(), frameGeometry().size()).center()); }

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        centre();
    }

private:
    QRect area_;
};

// The room the window manager's frame takes around a window: nothing while the window
// is not framed yet. Asked of the window system's own window, which reads the frame's
// extents afresh once the window manager has set them; the widget's copy may still hold
// what was read while the frame was being built.
QMargins frameMarginsOf(const QWidget* window) {
    if (const QWindow* handle = window->windowHandle())
        return handle->frameMargins();
    return {};
}

// Places window so that a frame of the given margins around it stands in the middle of
// area. The inside of the window is placed, not its frame: where a window goes when it is
// moved by its frame depends on whether Qt has heard of the frame by then, and that comes
// from the window manager at a time of its own.
void placeCentred(QWidget* window, const QRect& area, const QMargins& frame) {
    const QSize outer = window->size().grownBy(frame);
    const QPoint corner(std::max(0, area.left() + (area.width() - outer.width()) / 2),
                        std::max(0, area.top() + (area.height() - outer.height()) / 2));
    window->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window->size()));
}

// Does the centring of centreAtFirstShowing, watching the window's events.
class FirstShowingCentre : public QObject {
public:
    FirstShowingCentre(QWidget* window, std::function<QRect()> area, QWidget* framedLike)
        : QObject(window), area_(std::move(area)), framedLike_(framedLike) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && !shown_) {
            // Before the window is mapped, so that it appears where it belongs. Where the
            // system frames a window only once it is mapped (X11), the frame of a window
            // framed alike stands in for its own meanwhile, so that the window appears
            // where it belongs, or within a border's width of it.
            shown_ = true;
            placedFor_ = frameMarginsOf(window);
            if (placedFor_.isNull() && framedLike_)
                placedFor_ = frameMarginsOf(framedLike_);
            placeCentred(window, area_(), placedFor_);
        } else if (event->type() == QEvent::WindowActivate && shown_) {
            // Framed by now: placed once more for its own frame, where that is another.
            const QMargins own = frameMarginsOf(window);
            if (own != placedFor_)
                placeCentred(window, area_(), own);
            window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    std::function<QRect()> area_;
    QPointer<QWidget> framedLike_;
    QMargins placedFor_;
    bool shown_ = false;
};

// A caption as it reads on the screen: "&" marks the access key, "&&" stands for "&".
QString shownCaption(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && ++i == caption.size())
            break;
        shown += caption[i];
    }
    return shown;
}

// The message window's whole text as a Windows message box puts it on the clipboard: the
// title, the text and the buttons, each part between lines of dashes.
QString messageAsCopied(const QWidget* window, const QLabel* label) {
    const QString rule = QStringLiteral("---------------------------\n");
    QString buttons;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        buttons += shownCaption(button->text()) + QStringLiteral("   ");
    return rule + window->windowTitle() + QLatin1Char('\n') + rule + label->text() +
           QLatin1Char('\n') + rule + buttons + QLatin1Char('\n') + rule;
}

// The text of a message window can be selected with the mouse, and Ctrl+C copies it: the
// part selected, or else the whole message. The text is laid out as before: a label that
// can be selected wraps and measures its text as one that cannot.
void makeCopyable(QWidget* window, QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A shortcut of the window, so that it works wherever the focus is: on the button, or
    // on the text after a click in it.
    auto* copy = new QShortcut(QKeySequence::Copy, window);
    QObject::connect(copy, &QShortcut::activated, window, [window, label] {
        QGuiApplication::clipboard()->setText(
            label->hasSelectedText() ? label->selectedText() : messageAsCopied(window, label));
    });
}

// How wide a message's lines may be on a screen area: half of it.
int messageWrapWidth(const QRect& area) {
    return qMax(1, area.width() / 2);
}

} // namespace

QString fitForMessage(const QString& piece, const QString& rest) {
    const QScreen* screen = messageScreen(messageParent());
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QFontMetrics metrics(QApplication::font("QLabel"));
    const int room = messageWrapWidth(area) - metrics.horizontalAdvance(rest);
    return metrics.elidedText(piece, Qt::ElideRight, qMax(room, metrics.averageCharWidth() * 8));
}

void centreAtFirstShowing(QWidget* window, std::function<QRect()> area, QWidget* framedLike) {
    new FirstShowingCentre(window, std::move(area), framedLike);
}

void showMessage(const QString& text) {
    QWidget* parent = messageParent();
    const QScreen* screen = messageScreen(parent);
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    MessageDialog dialog(parent, area);
    dialog.setWindowTitle(regional::applicationTitle());

    auto* label = new QLabel(&dialog);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    makeCopyable(&dialog, label);

    // Wrap at half the screen's width, and no narrower than the text needs, so that a
    // short message stays on one line.
    const int wrapWidth = messageWrapWidth(area);
    const QRect needed =
        label->fontMetrics().boundingRect(QRect(0, 0, wrapWidth, 1 << 20), Qt::TextWordWrap, text);
    label->setFixedWidth(qMin(wrapWidth, qMax(needed.width(), 1)));

    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Escape and the close box reject the dialog; for the caller that is the same as OK,
    // since the message asks nothing.
    dialog.adjustSize();
    dialog.centre();
    ok->setFocus();
    dialog.exec();
}

void showErrorBox(const QString& text) {
    QMessageBox box(QMessageBox::Critical, regional::applicationTitle(), withPeriod(text),
                    QMessageBox::Ok, messageParent());
    box.setTextFormat(Qt::PlainText);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        makeCopyable(&box, label);
    box.exec();
}

QString withPeriod(const QString& text) {
    if (text.isEmpty() || text.back().unicode() <= u'.')
        return text;
    return text + QLatin1Char('.');
}

void centreWindow(QWidget* window, const QRect& area) {
    placeCentred(window, area, frameMarginsOf(window));
}

} // namespace controls
