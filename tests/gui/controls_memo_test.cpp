// The note field: its display lines, wrapped at its width, before and after it is shown,
// and its keys.

#include "controls/memo.h"
#include "gui_input.h"
#include "gui_testmain.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

using controls::Memo;

namespace {

// Lays out text in a note field and compares displayLines() with the lines the text must give,
// then sends keys and wheel turns to a shown window. Each test builds its own Memo, so no state
// passes from one to another. The hidden layout is read before the window is shown, because that
// order is what is being tested. Tests that need the keyboard show the window first, move the
// focus, and wait for it to arrive before going on.
const QString kLong =
    QStringLiteral("Фильм о том, как трое друзей отправились на рыбалку и вернулись через неделю");
// Holds no space, so the only way to wrap it is inside the word. The wrapping test relies on this
// to tell an allowed break from a wrong one.
const QString kWord = QStringLiteral("Оченьдлинноесловокотороенепомещаетсяводнустрокузаметки");

} // namespace

class MemoTest : public QObject {
    Q_OBJECT

private slots:
    void settings() {
        Memo memo;
        QCOMPARE(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(memo.tabChangesFocus());
    }

    void displayLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // Empty text gives no lines at all, not one empty line. Otherwise n line breaks give n + 1
        // entries: "раз\n" has one break and gives "раз" and "".
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("one short line") << "Комедия" << QStringList{"Комедия"};
        QTest::newRow("three lines") << "раз\nдва\nтри" << QStringList{"раз", "два", "три"};
        QTest::newRow("ends with a line break") << "раз\n" << QStringList{"раз", ""};
        QTest::newRow("empty lines inside") << "раз\n\nдва" << QStringList{"раз", "", "два"};
        QTest::newRow("only a line break") << "\n" << QStringList{"", ""};
    }
    void displayLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        Memo memo;
        // The memo is never shown here, so the wrapping width can come only from this size. It
        // leaves room for the short words, so only the line breaks split the text.
        memo.resize(193, 89);
        memo.setPlainText(text);
        QCOMPARE(memo.displayLines(), lines);
    }

    // A long line is several display lines, broken where the memo shows the breaks: at
    // spaces, which stay at the end of their line, and inside a word only when the word is
    // wider than the memo. The lines must be the same before and after the memo is shown.
    void longLinesWrapAtTheWidth_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("sentence, narrow") << kLong << 120;
        QTest::newRow("sentence, as in the window") << kLong << 193;
        QTest::newRow("sentence, wide") << kLong << 600;
        QTest::newRow("one overlong word") << kWord << 193;
        QTest::newRow("two paragraphs") << kLong + "\n" + kWord + " и ещё" << 150;
    }
    void longLinesWrapAtTheWidth() {
        QFETCH(QString, text);
        QFETCH(int, width);
        auto window = std::make_unique<QWidget>();
        auto* memo = new Memo(window.get());
        // Placed by hand, without a layout, so that showing the window does not change the width
        // under test.
        memo->setGeometry(8, 8, width, 89);
        memo->setPlainText(text);
        // Must be read before showActive(), or both lists would come from a shown memo.
        const QStringList hidden = memo->displayLines();
        QVERIFY(guitest::showActive(window.get()));
        QCoreApplication::processEvents();
        const QStringList shown = memo->displayLines();
        QCOMPARE(hidden, shown);

        // The lines are the text, whole and in order.
        QCOMPARE(shown.join(QString()), QString(text).remove(u'\n'));
        const int available = memo->viewport()->width();
        const QFontMetrics metrics(memo->font());
        for (const QString& line : shown) {
            // The space kept at the end of a wrapped line may hang over the edge, so it is trimmed
            // before measuring.
            QVERIFY2(metrics.horizontalAdvance(line.trimmed()) <= available, qPrintable(line));
            // A line ends inside a word when it has no space at its end, is not the last line, and
            // is not followed by a line break in the text. The last condition spares the end of
            // the first paragraph, "неделю", which has no space after it either.
            const bool brokenInsideAWord =
                !line.endsWith(u' ') && line != shown.last() && !text.contains(line + u'\n');
            // Only pieces of the overlong word may end this way; a word of the sentence must stay
            // whole.
            QVERIFY2(!brokenInsideAWord || kWord.contains(line), qPrintable(line));
        }
        // Text wider than the memo must give more lines than it has paragraphs. With two
        // paragraphs count() is 1, so at least three display lines are needed.
        if (metrics.horizontalAdvance(text) > available)
            QVERIFY(shown.size() > text.count(u'\n') + 1);
    }

    void resizingChangesTheLines() {
        auto window = std::make_unique<QWidget>();
        auto* memo = new Memo(window.get());
        memo->setGeometry(0, 0, 400, 89);
        memo->setPlainText(kLong);
        QVERIFY(guitest::showActive(window.get()));
        const int wide = memo->displayLines().size();
        memo->resize(120, 89);
        // Lets events left by the resize run before the lines are counted again.
        QCoreApplication::processEvents();
        QVERIFY(memo->displayLines().size() > wide);
    }

    void enterStartsALineAndTabLeaves() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // Created without a parent; addWidget() hands it to the window, which deletes it.
        auto* memo = new Memo;
        auto* next = new QLineEdit;
        layout->addWidget(memo);
        layout->addWidget(next);
        QVERIFY(guitest::showActive(&window));
        memo->setFocus();
        QTRY_VERIFY(memo->hasFocus());
        guitest::type(memo, QStringLiteral("раз"));
        guitest::key(memo, Qt::Key_Return);
        guitest::type(memo, QStringLiteral("два"));
        // Shift+Enter and Ctrl+Enter are a new line too, never a separator inside the line.
        guitest::key(memo, Qt::Key_Return, Qt::ShiftModifier);
        guitest::type(memo, QStringLiteral("три"));
        guitest::key(memo, Qt::Key_Return, Qt::ControlModifier);
        guitest::type(memo, QStringLiteral("четыре"));
        QCOMPARE(memo->displayLines(), (QStringList{"раз", "два", "три", "четыре"}));
        // A separator inside the line would leave the text in the same block, so four blocks show
        // that all three Enter presses began a new paragraph.
        QCOMPARE(memo->document()->blockCount(), 4);
        guitest::key(memo, Qt::Key_Tab);
        QTRY_VERIFY(next->hasFocus());
        // Also shows that Tab left no character behind.
        QCOMPARE(memo->toPlainText(), QStringLiteral("раз\nдва\nтри\nчетыре"));
    }

    // The wheel over the memo scrolls it only while it has the focus.
    void wheelScrollsOnlyWithTheFocus() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* memo = new Memo;
        auto* other = new QLineEdit;
        memo->setFixedSize(193, 89);
        layout->addWidget(memo);
        layout->addWidget(other);
        memo->setPlainText(QStringLiteral("строка\n").repeated(40));
        QVERIFY(guitest::showActive(&window));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QScrollBar* bar = memo->verticalScrollBar();
        // Without room to scroll, the zero expected below would prove nothing.
        QVERIFY(bar->maximum() > 0);
        // Turned downwards, because the bar already stands at its top and an upward turn could not
        // move it.
        guitest::wheelAt(memo->viewport(), memo->viewport()->rect().center(), -2);
        QCOMPARE(bar->value(), 0);
        QVERIFY(other->hasFocus());

        memo->setFocus();
        QTRY_VERIFY(memo->hasFocus());
        guitest::wheelAt(memo->viewport(), memo->viewport()->rect().center(), -2);
        QVERIFY(bar->value() > 0);
    }
};

BRELVO_GUI_TEST_MAIN(MemoTest)
#include "controls_memo_test.moc"
