#include "forms/Help.h"

#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "controls/dialogs.h"
#include "controls/fonts.h"

namespace {

// Room for the guide's lines at the reading size, and the least that still shows some.
constexpr QSize kFirstSize{540, 460};
constexpr QSize kLeastSize{280, 180};
// The guide is read at length: a little larger than the form font of the windows' labels.
constexpr int kReadingPixelSize = 13;

} // namespace

const QString TfmHelp::kGuideUrl = QStringLiteral("qrc:/help/guide.html");

TfmHelp::TfmHelp(QWidget* owner) : QWidget(owner, Qt::Window) {
    setWindowTitle(QStringLiteral("Справка"));
    setAccessibleName(windowTitle());

    Browser = new QTextBrowser(this);
    Browser->setAccessibleName(QStringLiteral("Справка"));
    QFont reading = controls::formFont();
    reading.setPixelSize(kReadingPixelSize);
    Browser->setFont(reading);
    // The guide's links lead to its own sections; nothing is opened outside the program.
    Browser->setOpenExternalLinks(false);
    Browser->setOpenLinks(true);
    // HTML, not markdown: the Windows program's Qt has no markdown reader.
    Browser->setSource(QUrl(kGuideUrl), QTextDocument::HtmlResource);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    setMinimumSize(kLeastSize);
    resize(kFirstSize);
    if (owner)
        controls::centreAtFirstShowing(
            this, [owner] { return owner->window()->frameGeometry(); }, owner->window());
}

void TfmHelp::present() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    Browser->setFocus();
}
