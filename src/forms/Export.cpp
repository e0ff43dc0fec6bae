#include "forms/Export.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "controls/application.h"
#include "core/exportpage.h"
#include "platform/files.h"
#include "regional/regional.h"

namespace {

// The window as it was designed, in pixels: a client area of 253 x 101 and its controls'
// boxes. The labels' boxes are exactly their texts in the font the window was drawn with.
constexpr int kClientWidth = 253;
constexpr int kClientHeight = 101;
constexpr QRect kLabel1Box{16, 16, 226, 13};
constexpr QRect kLabel2Box{32, 32, 190, 13};
constexpr QRect kButton1Box{32, 56, 89, 25};
constexpr QRect kButton2Box{136, 56, 89, 25};

} // namespace

TfmExport::TfmExport(const catalog::RecordStore& records, std::string folder, QWidget* parent)
    : controls::Form(parent), records_(records), folder_(std::move(folder)) {
    setWindowTitle(QStringLiteral("Экспорт базы"));
    // A title bar with the caption and no buttons at all: no system menu, no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);

    Button1 = new QPushButton(QStringLiteral("&OK"), Panel1);
    Button2 = new QPushButton(QStringLiteral("О&тмена"), Panel1);
    // "ОК" here is Cyrillic, unlike the Latin "OK" on the button.
    Label1 = new QLabel(QStringLiteral("Нажмите ОК для сохранения базы фильмов"), Panel1);
    Label2 = new QLabel(QStringLiteral("в формате HTML в папку программы"), Panel1);

    // Neither button is the default one: Enter works on whichever has the focus
    // (keyPressEvent). A QDialog would otherwise promote the first auto-default button.
    for (QPushButton* button : {Button1, Button2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    setTabOrder(Button1, Button2);

    connect(Button1, &QPushButton::clicked, this, controls::guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, controls::guarded([this] { Button2Click(); }));

    layOutControls();
}

void TfmExport::layOutControls() {
    // The desktop's font is usually wider than the one the window was designed for, and
    // a cut-off sentence is worse than a slightly larger window. Each label takes the size
    // its text needs and the buttons what their captions need, every control keeping its
    // centre where the design put it, and the window grows by what they need; with a font
    // as small as the design's, every box is exactly as designed.
    const QSize text1 = Label1->sizeHint();
    const QSize text2 = Label2->sizeHint();
    const QSize caption = Button1->sizeHint().expandedTo(Button2->sizeHint());
    const int wider1 = std::max(0, text1.width() - kLabel1Box.width());
    const int wider2 = std::max(0, text2.width() - kLabel2Box.width());
    const int widerButton = std::max(0, caption.width() - kButton1Box.width());
    const int taller1 = std::max(0, text1.height() - kLabel1Box.height());
    const int taller2 = std::max(0, text2.height() - kLabel2Box.height());
    const int tallerButton = std::max(0, caption.height() - kButton1Box.height());
    // The two buttons stand side by side, so as a group they grow by twice one's growth.
    const int extraWidth = std::max({wider1, wider2, 2 * widerButton});

    Label1->setGeometry(kLabel1Box.left() + (extraWidth - wider1) / 2, kLabel1Box.top(),
                        kLabel1Box.width() + wider1, kLabel1Box.height() + taller1);
    Label2->setGeometry(kLabel2Box.left() + (extraWidth - wider2) / 2, kLabel2Box.top() + taller1,
                        kLabel2Box.width() + wider2, kLabel2Box.height() + taller2);
    const int buttonsLeft = (extraWidth - 2 * widerButton) / 2;
    const int buttonsTop = taller1 + taller2;
    const QSize buttonSize = kButton1Box.size() + QSize(widerButton, tallerButton);
    Button1->setGeometry(
        QRect(kButton1Box.topLeft() + QPoint(buttonsLeft, buttonsTop), buttonSize));
    Button2->setGeometry(
        QRect(kButton2Box.topLeft() + QPoint(buttonsLeft + widerButton, buttonsTop), buttonSize));

    const QSize client(kClientWidth + extraWidth, kClientHeight + buttonsTop + tallerButton);
    Panel1->setGeometry(QRect(QPoint(0, 0), client));
    setFixedSize(client);
}

void TfmExport::Button1Click() {
    const std::string path = platform::joinPath(folder_, exportpage::kPageFileName);
    // The date has Latin digits and the separators of the user's format; a separator the
    // code page lacks (the direction marks of some right-to-left formats) becomes "?",
    // toCp1251's stand-in, rather than refusing the export.
    exportpage::writePage(path, records_, regional::toCp1251(regional::todayDateText()),
                          platform::joinPath(folder_, catalog::kCatalogFileName));
    // The caller looks at no result: closing is all that matters.
    done(QDialog::Rejected);
}

void TfmExport::Button2Click() {
    done(QDialog::Rejected);
}

void TfmExport::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        // There is no cancel button: Escape must not close the dialog as QDialog would.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // There is no default button either: Enter presses the focused button, if any.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        event->accept();
        return;
    default: break;
    }
    // As in any dialog box, the underlined letter alone presses its button while a
    // button has the focus (Alt with the letter works anywhere through the shortcut).
    const QString typed = event->text();
    if (typed.size() == 1 && typed.front().isLetter() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        for (QPushButton* button : {Button1, Button2}) {
            const QString caption = button->text();
            const qsizetype amp = caption.indexOf(QLatin1Char('&'));
            if (amp >= 0 && amp + 1 < caption.size() &&
                caption.at(amp + 1).toLower() == typed.front().toLower()) {
                event->accept();
                button->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

QWidget* TfmExport::firstFocus() const {
    return Button1;
}
