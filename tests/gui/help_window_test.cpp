// The help window "Справка": opened by F1 and by the menu "Помощь", one at a time and not
// modal, resizable, closed by Escape, its links jumping to its sections; and its guide read
// against the program itself: every menu item, key, button, field, limit, file and import
// column it names is the program's own.

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <set>

#include "controls/spinedit.h"
#include "core/exportpage.h"
#include "core/tableformat.h"
#include "core/tableimport.h"
#include "forms/Found.h"
#include "forms/Help.h"
#include "forms/catalogmessages.h"
#include "forms/tabletransfer.h"
#include "gui_input.h"
#include "mainwindow_harness.h"

using testsupport::MainWindowHarness;

namespace {

// A caption as the screen shows it, its access key's "&" left out.
QString shown(const QString& caption) {
    QString text = caption;
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QChar(1), QLatin1Char('&'));
}

QString guideHtml() {
    QFile file(QStringLiteral(":/help/guide.html"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The texts of the guide's elements of a class, their spaces and line breaks made single
// spaces.
QStringList marked(const QString& html, const QString& cls) {
    QStringList texts;
    const QRegularExpression element(
        QStringLiteral("class=\"%1\">([^<]*)<").arg(QRegularExpression::escape(cls)));
    for (const QRegularExpressionMatch& m : element.globalMatch(html))
        texts << m.captured(1).simplified();
    return texts;
}

// The help window of the main window, once it is shown.
TfmHelp* helpOf(TfmCatalog& w) {
    return w.fmHelp && w.fmHelp->isVisible() ? w.fmHelp : nullptr;
}

// Makes window the active one, as the window manager does when the user clicks it (the
// offscreen platform has none).
void activate(QWidget* window) {
    window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window);
}

// F1 where the focus is in the main window.
void pressF1(TfmCatalog& w) {
    activate(&w);
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_F1, QString(),
                        Qt::NoModifier);
}

// Where the heading with the anchor stands in the document, in pixels from its top.
int anchorTop(QTextBrowser* browser, const QString& name) {
    QTextDocument* doc = browser->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name))
                return qRound(doc->documentLayout()->blockBoundingRect(b).top());
    return -1;
}

// The links of the guide's contents: their targets, and where each can be clicked in the
// browser's viewport as it is scrolled now.
QList<std::pair<QString, QPoint>> contentsLinks(QTextBrowser* browser) {
    QList<std::pair<QString, QPoint>> links;
    QTextDocument* doc = browser->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); b.textList() && !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isAnchor() || !f.charFormat().anchorHref().startsWith(u'#'))
                continue;
            QTextCursor cursor(doc);
            cursor.setPosition(f.position() + 1);
            links.append({f.charFormat().anchorHref().mid(1),
                          browser->cursorRect(cursor).center() + QPoint(2, 0)});
        }
    return links;
}

// Whether the browser shows the section's heading at the top of its view (or as far up as
// the view goes, for the last ones).
bool showsAtTop(QTextBrowser* browser, const QString& name) {
    const int top = anchorTop(browser, name);
    const QScrollBar* bar = browser->verticalScrollBar();
    const int line = browser->fontMetrics().lineSpacing();
    return top >= 0 && (qAbs(bar->value() - top) <= line ||
                        (bar->value() == bar->maximum() && top > bar->value() &&
                         top < bar->value() + browser->viewport()->height()));
}

} // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT
private slots:
    void theMenuItemStandsAboveAbout() {
        MainWindowHarness h;
        QVERIFY(h.start());
        TfmCatalog& w = *h.window;
        const QList<QAction*> items = w.Help->actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0], w.HelpItem);
        QCOMPARE(items[1], w.About);
        QCOMPARE(w.HelpItem->text(), QStringLiteral("&Справка"));
        QCOMPARE(w.HelpItem->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(w.HelpItem->icon().availableSizes().value(0), QSize(40, 40));
        QCOMPARE(w.Help->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, w.Help), 40);
    }

    void opensOneWindowThatIsNotModal_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("F1") << "F1";
        QTest::newRow("Alt+П, С") << "menu";
    }
    void opensOneWindowThatIsNotModal() {
        QFETCH(QString, how);
        MainWindowHarness h;
        QVERIFY(h.start());
        TfmCatalog& w = *h.window;
        const QRect mainFrame = w.frameGeometry();
        const auto open = [&] {
            if (how == "F1") {
                pressF1(w);
            } else {
                activate(&w);
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(0x041F),
                                    QStringLiteral("п"), Qt::AltModifier);
                QTRY_VERIFY(w.Help->isVisible());
                QTest::sendKeyEvent(QTest::Click, w.Help, Qt::Key(0x0421), QStringLiteral("с"),
                                    Qt::NoModifier);
            }
        };
        open();
        QTRY_VERIFY(helpOf(w));
        TfmHelp* help = helpOf(w);
        QTRY_COMPARE(QApplication::activeWindow(), help);
        QCOMPARE(help->windowTitle(), QStringLiteral("Справка"));
        QCOMPARE(QApplication::focusWidget(), help->Browser);
        QCOMPARE(help->Browser->source(), QUrl(TfmHelp::kGuideUrl));
        QVERIFY(
            help->Browser->toPlainText().contains(QStringLiteral("Как вернуть утренний каталог")));
        // Centred on the main window at its first showing.
        QVERIFY(qAbs(help->frameGeometry().center().x() - mainFrame.center().x()) <= 1);
        QVERIFY(qAbs(help->frameGeometry().center().y() - mainFrame.center().y()) <= 1);

        // Not modal: the main window goes on taking keys while the guide is open.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(!help->isModal());
        activate(&w);
        w.edName->setFocus();
        testsupport::typeText(w.edName, QStringLiteral("Гараж"));
        QCOMPARE(w.edName->text(), QStringLiteral("Гараж"));
        QVERIFY(help->isVisible());

        // Resizable, and its text follows the window's width.
        QVERIFY(help->minimumSize() != help->maximumSize());
        help->resize(help->width() + 150, help->height() + 100);
        QTRY_COMPARE(help->Browser->width(), help->width());

        // Asked for again, the same window comes to the front with the keyboard.
        const QSize size = help->size();
        open();
        QTRY_COMPARE(QApplication::activeWindow(), help);
        QCOMPARE(w.findChildren<TfmHelp*>().size(), 1);
        QCOMPARE(helpOf(w), help);
        QCOMPARE(help->size(), size);

        // Escape closes it, and F1 shows it once more.
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_Escape,
                            QStringLiteral("\x1b"), Qt::NoModifier);
        QVERIFY(!help->isVisible());
        pressF1(w);
        QTRY_COMPARE(helpOf(w), help);
        QVERIFY(h.messages.texts.isEmpty());
    }

    void linksJumpToTheirSections() {
        MainWindowHarness h;
        QVERIFY(h.start());
        TfmCatalog& w = *h.window;
        pressF1(w);
        QTRY_VERIFY(helpOf(w));
        QTextBrowser* browser = helpOf(w)->Browser;
        QTRY_COMPARE(QApplication::activeWindow(), helpOf(w));
        // From the keyboard, as the window opens: Tab goes to the first link, Enter follows it.
        QCOMPARE(browser->verticalScrollBar()->value(), 0);
        guitest::key(browser, Qt::Key_Tab);
        QCOMPARE(browser->textCursor().charFormat().anchorHref(), QStringLiteral("#films"));
        guitest::key(browser, Qt::Key_Return);
        QTRY_VERIFY(showsAtTop(browser, QStringLiteral("films")));
        QVERIFY(browser->verticalScrollBar()->value() > 0);
        // A click on each link of the contents, from the top of the guide.
        browser->verticalScrollBar()->setValue(0);
        const auto links = contentsLinks(browser);
        QCOMPARE(links.size(), 7);
        for (const auto& [target, at] : links) {
            browser->verticalScrollBar()->setValue(0);
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QVERIFY2(browser->verticalScrollBar()->value() > 0, qPrintable(target));
            QVERIFY2(showsAtTop(browser, target), qPrintable(target));
        }
        // Each section has its link, and each link its section.
        const QString html = guideHtml();
        QStringList sections;
        for (const auto& m :
             QRegularExpression(QStringLiteral("<h2 id=\"([^\"]+)\">")).globalMatch(html))
            sections << m.captured(1);
        QStringList targets;
        for (const auto& [target, at] : links)
            targets << target;
        QCOMPARE(targets, sections);
    }

    // Every menu item the guide names is in that menu, with the key the guide gives it.
    void theGuideNamesTheMenusAsTheyAre() {
        MainWindowHarness h;
        QVERIFY(h.start());
        TfmCatalog& w = *h.window;
        const QString html = guideHtml();
        QVERIFY(!html.isEmpty());
        const QRegularExpression named(
            QStringLiteral("class=\"menu\">([^<]*)</span>(?:\\s*\\(<kbd>([^<]*)</kbd>\\))?"));
        std::set<const QAction*> withKey;
        std::set<const QAction*> mentioned;
        int count = 0;
        for (const QRegularExpressionMatch& m : named.globalMatch(html)) {
            ++count;
            const QStringList path = m.captured(1).simplified().split(QStringLiteral(" → "));
            QCOMPARE(path.size(), 2);
            const QMenu* menu = nullptr;
            for (const QAction* top : w.mmMenu->actions())
                if (shown(top->text()) == path[0])
                    menu = top->menu();
            QVERIFY2(menu, qPrintable(path[0]));
            const QAction* item = nullptr;
            for (const QAction* a : menu->actions())
                if (!a->isSeparator() && shown(a->text()) == path[1])
                    item = a;
            QVERIFY2(item, qPrintable(path.join(" → ")));
            mentioned.insert(item);
            if (m.hasCaptured(2)) {
                QCOMPARE(m.captured(2), item->shortcut().toString(QKeySequence::PortableText));
                withKey.insert(item);
            }
        }
        QVERIFY(count >= 10);
        // An item with a key has it given at least once.
        for (const QAction* item : mentioned)
            QVERIFY2(item->shortcut().isEmpty() || withKey.count(item), qPrintable(item->text()));
    }

    // The buttons, fields, limits, files and import columns it names are the program's.
    void theGuideNamesWhatTheProgramHas() {
        MainWindowHarness h;
        QVERIFY(h.start());
        TfmCatalog& w = *h.window;
        const QString html = guideHtml();

        QStringList buttons;
        TfmFind find(&w);
        TfmLoans lent(w.catalog.records, &w);
        TfmFound found(w.catalog.records, &w);
        for (const QWidget* window :
             std::initializer_list<const QWidget*>{&w, &find, &lent, &found, h.exportDialog.get()})
            for (const QPushButton* b : window->findChildren<QPushButton*>())
                buttons << shown(b->text());
        for (const QString& b : marked(html, QStringLiteral("button")))
            QVERIFY2(buttons.contains(b), qPrintable(b));

        QStringList labels;
        for (const QLabel* l : w.Panel1->findChildren<QLabel*>())
            labels << l->text().chopped(l->text().endsWith(u':') ? 1 : 0);
        for (const QString& l : marked(html, QStringLiteral("label")))
            QVERIFY2(labels.contains(l), qPrintable(l));

        // The fields of both tables are the catalog's; the limits are its field widths, for
        // every field the user types.
        QStringList titles;
        for (int c = 0; c < catalog::kColumnCount; ++c)
            titles << catalogmessages::columnTitle(c);
        for (const QString& f : marked(html, QStringLiteral("field")))
            QVERIFY2(titles.contains(f), qPrintable(f));
        const QRegularExpression limit(
            QStringLiteral("<td class=\"field\">([^<]*)</td><td class=\"limit\">([^<]*)</td>"));
        std::set<int> limited;
        for (const QRegularExpressionMatch& m : limit.globalMatch(html)) {
            const int c = int(titles.indexOf(m.captured(1)));
            QVERIFY2(c >= 0, qPrintable(m.captured(1)));
            QCOMPARE(m.captured(2).toInt(), catalog::kFieldWidths[c]);
            limited.insert(c);
        }
        QCOMPARE(limited, (std::set<int>{catalog::colName, catalog::colKol, catalog::colRol,
                                         catalog::colText, catalog::colOut}));
        QCOMPARE(marked(html, QStringLiteral("records")).value(0).remove(u' ').toInt(),
                 catalog::kMaxRecords);
        const controls::SpinEdit count;
        QCOMPARE(marked(html, QStringLiteral("disks")),
                 (QStringList{QString::number(count.minimum()), QString::number(count.maximum())}));

        const QStringList files{catalog::kCatalogFileName, catalog::kBackupFileName,
                                QString::fromUtf8(exportpage::kPageFileName),
                                QString::fromUtf8(tableformat::kTableFileName)};
        for (const QString& f : marked(html, QStringLiteral("file")))
            QVERIFY2(files.contains(f), qPrintable(f));

        // Each column name, alone in a table's header, is one the import knows.
        const QStringList columns = marked(html, QStringLiteral("column"));
        QVERIFY(columns.size() >= 20);
        for (const QString& name : columns) {
            const std::string table = (name + QStringLiteral("\r\n")).toStdString();
            const tableimport::Result result =
                tableimport::readTable(table, tabletransfer::importRules(), 0);
            QVERIFY2(result.unknownColumns.empty(), qPrintable(name));
        }
        // The export's own headers are among them.
        for (const char* header : tableformat::kTableHeaders)
            QVERIFY2(columns.contains(QString::fromUtf8(header)), header);
    }
};

BRELVO_GUI_TEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
