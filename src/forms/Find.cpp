#include "forms/Find.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

#include "controls/application.h"
#include "controls/oneline.h"

namespace {

// The window as it was designed, in pixels, for the form font: the client area and the
// boxes of its controls.
constexpr int kClientWidth = 329;
constexpr int kClientHeight = 81;
constexpr QPoint kLabel1Place{12, 15};
constexpr QRect kEditBox{88, 12, 229, 21};
constexpr QRect kFindBox{148, 44, 81, 25}; // "Найти все" stands left of it
constexpr QRect kCancelBox{236, 44, 81, 25};

} // namespace

TfmFind::TfmFind(QWidget* parent) : controls::Form(parent) {
    setWindowTitle(QStringLiteral("Поиск"));
    // The close box cancels, as Escape does; nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);

    Label1 = new QLabel(QStringLiteral("&Что искать:"), Panel1);
    Label1->setTextFormat(Qt::PlainText);
    edFind = new QLineEdit(Panel1);
    // A record's searched fields are one line each: so is the text looked for in them.
    controls::keepOnOneLine(edFind);
    Label1->setBuddy(edFind);
    edFind->setAccessibleName(QStringLiteral("Что искать:"));

    btFind = new QPushButton(QStringLiteral("&Найти"), Panel1);
    btFindAll = new QPushButton(QStringLiteral("Найти &все"), Panel1);
    btFindAll->setAccessibleName(QStringLiteral("Найти все"));
    btCancel = new QPushButton(QStringLiteral("Отмена"), Panel1);
    // Enter in the field looks for the text; on a focused button it presses that button.
    btFind->setDefault(true);
    setTabOrder(edFind, btFind);
    setTabOrder(btFind, btFindAll);
    setTabOrder(btFindAll, btCancel);

    connect(btFind, &QPushButton::clicked, this, controls::guarded([this] { btFindClick(); }));
    connect(btFindAll, &QPushButton::clicked, this,
            controls::guarded([this] { btFindAllClick(); }));
    connect(btCancel, &QPushButton::clicked, this, controls::guarded([this] { btCancelClick(); }));

    layOutControls();
}

void TfmFind::layOutControls() {
    // As in the export dialog: a desktop font wider than the design's widens the label and
    // the buttons, the edit keeps its width after the label, and the window grows by what
    // they need; with the design's font every box is exactly as designed.
    const QSize label = Label1->sizeHint();
    const QSize caption =
        btFind->sizeHint().expandedTo(btCancel->sizeHint()).expandedTo(btFindAll->sizeHint());
    const int editLeft = std::max(kEditBox.left(), kLabel1Place.x() + label.width() + 6);
    const int editHeight = std::max(kEditBox.height(), edFind->sizeHint().height());
    const QSize button = kFindBox.size().expandedTo(caption);
    const int taller = editHeight - kEditBox.height();
    const int buttonsTop = kFindBox.top() + taller;
    const int rightMargin = kClientWidth - (kEditBox.left() + kEditBox.width());
    const int gap = kCancelBox.left() - (kFindBox.left() + kFindBox.width());
    // The three buttons right-aligned under the edit, the window wider if they need it.
    const int right =
        std::max(editLeft + kEditBox.width(), kLabel1Place.x() + 3 * button.width() + 2 * gap);

    Label1->setGeometry(
        QRect(QPoint(kLabel1Place.x(), kEditBox.top() + (editHeight - label.height()) / 2), label));
    edFind->setGeometry(editLeft, kEditBox.top(), kEditBox.width(), editHeight);
    btCancel->setGeometry(QRect(QPoint(right - button.width(), buttonsTop), button));
    btFind->setGeometry(QRect(QPoint(btCancel->x() - gap - button.width(), buttonsTop), button));
    btFindAll->setGeometry(QRect(QPoint(btFind->x() - gap - button.width(), buttonsTop), button));

    const QSize client(std::max(kClientWidth, right + rightMargin),
                       kClientHeight + taller + (button.height() - kFindBox.height()));
    Panel1->setGeometry(QRect(QPoint(0, 0), client));
    setFixedSize(client);
}

void TfmFind::showEvent(QShowEvent* event) {
    controls::Form::showEvent(event);
    // Every showing offers the last text, selected: typing replaces it, Enter repeats it.
    if (!event->spontaneous()) {
        edFind->setFocus();
        edFind->selectAll();
    }
}

void TfmFind::btFindClick() {
    lookFor(findText);
}

void TfmFind::btFindAllClick() {
    lookFor(findAll);
}

void TfmFind::lookFor(const std::function<bool(const QString&)>& look) {
    const QString text = edFind->text();
    if (text.isEmpty())
        return;
    if (look && look(text)) {
        done(QDialog::Accepted);
        return;
    }
    // The message has been dismissed: another try starts from the text as it was.
    edFind->setFocus();
    edFind->selectAll();
}

void TfmFind::btCancelClick() {
    done(QDialog::Rejected);
}

QWidget* TfmFind::firstFocus() const {
    return edFind;
}
