#include "forms/About.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "controls/fonts.h"
#include "controls/textfit.h"

namespace {

// The window as it was designed, in pixels: the client area and the places of its
// controls. Labels take the size of their text.
constexpr QSize kClientSize{283, 167};
constexpr QRect kImageBox{8, 8, 47, 47};
constexpr QPoint kLabel1Place{64, 8};
// Where the text lines under the name begin.
constexpr int kTextTop = 64;
constexpr QPoint kLabel2Place{8, 64};
constexpr QPoint kLabel3Place{8, 80};
constexpr QPoint kLabel5Place{200, 96};
constexpr QPoint kLabel4Place{8, 144};
constexpr QRect kEdit1Box{128, 112, 145, 21};
constexpr QRect kEdit2Box{128, 136, 145, 21};

const QString kAuthor = QStringLiteral("Brelvo");
const QString kWebAddress = QStringLiteral("https://brelvo.example.org");
const QString kMailAddress = QStringLiteral("info@brelvo.example.org");

QLabel* makeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit* makeAddressEdit(const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    // The addresses are there to be selected and copied, not changed.
    edit->setReadOnly(true);
    edit->setCursorPosition(0);
    return edit;
}

} // namespace

TfmAbout::TfmAbout(QWidget* parent) : controls::Form(parent) {
    setWindowTitle(QStringLiteral("О программе"));
    // Only the close box (with the system menu): no minimize, maximize or help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(Panel1);

    Label1 = makeLabel(QStringLiteral("Brelvo "), Panel1);
    Label1->setFont(controls::titleFont(48));

    Label2 = makeLabel(QStringLiteral("Программа для каталогизации "), Panel1);
    Label3 = makeLabel(QStringLiteral("компьютерных дисков"), Panel1);
    Label4 = makeLabel(QStringLiteral("ver. 1.0"), Panel1);
    Label5 = makeLabel(kAuthor, Panel1);
    Edit1 = makeAddressEdit(kWebAddress, Panel1);
    Edit2 = makeAddressEdit(kMailAddress, Panel1);
    setTabOrder(Edit1, Edit2);

    Image1 = new QLabel(Panel1);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(QStringLiteral(":/about-picture.png")));

    layOutControls();
}

void TfmAbout::layOutControls() {
    // The name and the picture stand at the top in sizes of their own. The lines below
    // them were designed 16 pixels apart for a 13-pixel font; a taller desktop font
    // spreads them out in proportion, so that they never overlap.
    Image1->setGeometry(kImageBox);
    Label1->setGeometry(QRect(kLabel1Place, Label1->sizeHint()));
    QRect used = kImageBox | Label1->geometry();

    // A serif face taller than the design's pushes the lines down rather than touch them.
    const int textTop = std::max(kTextTop, used.top() + used.height());
    const std::pair<QLabel*, QPoint> labels[] = {{Label2, kLabel2Place},
                                                 {Label3, kLabel3Place},
                                                 {Label5, kLabel5Place},
                                                 {Label4, kLabel4Place}};
    int lineHeight = 0;
    for (const auto& [label, place] : labels)
        lineHeight = std::max(lineHeight, label->sizeHint().height());
    const double spread = std::max(1.0, lineHeight / 16.0);
    const auto below = [spread, textTop](int designTop) {
        return textTop + static_cast<int>(std::lround((designTop - kTextTop) * spread));
    };
    for (const auto& [label, place] : labels) {
        label->setGeometry(QRect(QPoint(place.x(), below(place.y())), label->sizeHint()));
        used |= label->geometry();
    }

    // An edit grows to show its whole address rather than scroll part of it out of sight.
    for (const auto& [edit, box] : {std::pair{Edit1, kEdit1Box}, std::pair{Edit2, kEdit2Box}}) {
        const QSize needed = controls::sizeToShow(edit, edit->text());
        const int height =
            std::max(static_cast<int>(std::lround(box.height() * spread)), needed.height());
        edit->setGeometry(box.left(), below(box.top()), std::max(box.width(), needed.width()),
                          height);
        edit->setCursorPosition(0);
        used |= edit->geometry();
    }

    // The window keeps the design's margin to the right of the edits and below them, and
    // is never made smaller than its content, so that nothing is ever cut.
    const int rightMargin = kClientSize.width() - (kEdit1Box.left() + kEdit1Box.width());
    const int bottomMargin = kClientSize.height() - (kEdit2Box.top() + kEdit2Box.height());
    const QSize client(std::max(kClientSize.width(), used.left() + used.width() + rightMargin),
                       std::max(kClientSize.height(), used.top() + used.height() + bottomMargin));
    setMinimumSize(client);
    resize(client);
}

void TfmAbout::keyPressEvent(QKeyEvent* event) {
    // The window has no buttons: only its close box closes it. QDialog would close on
    // Escape and look for a default button on Enter.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

QWidget* TfmAbout::firstFocus() const {
    return Edit1;
}
