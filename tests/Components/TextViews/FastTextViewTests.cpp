#include "Components/CodeEditor/DocumentTextMirror.h"
#include "Components/FastTextView/FastTextView.h"
#include "Components/FastTextView/TreeSitterHighlighter.h"
#include "Extensions/NotificationNames.h"
#include "Registry/Module.h"
#include "Platform/NotificationCenter.h"
#include "TextViewTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QColor &color, std::ostream *os)
{
    *os << color.name(QColor::HexArgb).toStdString();
}

namespace {

using namespace text_view_testing;
using testing_support::spinEventLoop;
using testing_support::waitUntil;

bool coloured(const FastTextView &view)
{
    const TreeSitterHighlighter *highlighter = view.highlighter();
    return highlighter && highlighter->appliedColouringCount() > 0 && !highlighter->isBusy();
}

struct SyntaxCase
{
    const char *name;
    QString syntax;
    QString text;
    std::vector<std::pair<QString, QString>> expected; // piece, capture whose colour it takes
};

[[maybe_unused]] static void PrintTo(const SyntaxCase &c, std::ostream *os)
{
    *os << c.name;
}

class FastTextViewColours : public ::testing::TestWithParam<SyntaxCase>
{
protected:
    Environment environment;
};

TEST_P(FastTextViewColours, ColoursTheSnippetWithTheThemesCaptureColours)
{
    const SyntaxCase &c = GetParam();
    for (const bool dark : {false, true}) {
        environment.setDark(dark);
        FastTextView view(c.text, {c.syntax}, environment.themes.get(), environment.settings.get());
        show(&view);
        ASSERT_TRUE(waitUntil([&] { return coloured(view); })) << c.name;
        const HighlightTheme theme = environment.themes->theme().toHighlightTheme(
            environment.settings->editorFontSize(), environment.settings->editorFontFamily());
        for (const auto &[piece, capture] : c.expected) {
            const qsizetype at = c.text.indexOf(piece);
            ASSERT_GE(at, 0) << piece.toStdString();
            for (qsizetype i = at; i < at + piece.size(); ++i) {
                const QTextCharFormat format = formatAt(view.textView(), int(i));
                if (capture == u"plain") {
                    EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush)) << c.name << ' ' << piece.toStdString();
                    continue;
                }
                const auto expected = TreeSitterHighlighter::captureColor(theme, capture);
                ASSERT_TRUE(expected) << capture.toStdString();
                EXPECT_EQ(format.foreground().color(), *expected)
                    << c.name << (dark ? " dark: " : " light: ") << piece.toStdString() << " as " << capture.toStdString();
                // The weight the theme gives the capture (light comments, medium keywords).
                if (const auto font = theme.fonts.constFind(capture); font != theme.fonts.constEnd()) {
                    EXPECT_EQ(format.fontWeight(), font->weight()) << c.name << ' ' << capture.toStdString();
                }
            }
        }
        EXPECT_EQ(view.textColor(), theme.colors.value(QStringLiteral("plain")));
        EXPECT_EQ(view.textView()->palette().color(QPalette::Base),
                  environment.settings->effectiveBackgroundColor(environment.themes->theme()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Syntaxes, FastTextViewColours,
    ::testing::Values(
        SyntaxCase{"json", QStringLiteral("json"),
                   QStringLiteral("{\n  \"key\": \"value\",\n  \"n\": 1.5,\n  \"ok\": true\n}\n"),
                   {{QStringLiteral("\"key\""), QStringLiteral("string.special.key")},
                    {QStringLiteral("\"value\""), QStringLiteral("string")},
                    {QStringLiteral("1.5"), QStringLiteral("number")},
                    {QStringLiteral("true"), QStringLiteral("constant.builtin")},
                    {QStringLiteral(": "), QStringLiteral("plain")}}},
        SyntaxCase{"yaml", QStringLiteral("yaml"),
                   QStringLiteral("name: value\ncount: 3\nok: true\n# note\n"),
                   {{QStringLiteral("name"), QStringLiteral("string.special.key")},
                    {QStringLiteral("value"), QStringLiteral("string")},
                    {QStringLiteral("3"), QStringLiteral("number")},
                    {QStringLiteral("true"), QStringLiteral("boolean")},
                    {QStringLiteral("# note"), QStringLiteral("comment")}}},
        SyntaxCase{"html", QStringLiteral("html"),
                   QStringLiteral("<div class=\"wide\">text</div>\n<!-- c -->\n"),
                   {{QStringLiteral("div"), QStringLiteral("tag")},
                    {QStringLiteral("class"), QStringLiteral("attribute")},
                    {QStringLiteral("wide"), QStringLiteral("string")},
                    {QStringLiteral("<"), QStringLiteral("punctuation.bracket")},
                    {QStringLiteral("<!-- c -->"), QStringLiteral("comment")},
                    {QStringLiteral("text"), QStringLiteral("plain")}}},
        SyntaxCase{"xml", QStringLiteral("xml"),
                   QStringLiteral("<?xml version=\"1.0\"?>\n<items><item key=\"v\">x</item></items>\n"),
                   {{QStringLiteral("items"), QStringLiteral("tag")},
                    {QStringLiteral("key"), QStringLiteral("attribute")}}},
        SyntaxCase{"toml", QStringLiteral("toml"),
                   QStringLiteral("[server]\nport = 8080\nname = \"x\" # c\n"),
                   {{QStringLiteral("["), QStringLiteral("punctuation.bracket")},
                    {QStringLiteral("8080"), QStringLiteral("number")},
                    {QStringLiteral("\"x\""), QStringLiteral("string")},
                    {QStringLiteral("="), QStringLiteral("operator")},
                    {QStringLiteral("# c"), QStringLiteral("comment")}}},
        SyntaxCase{"markdown", QStringLiteral("markdown"),
                   QStringLiteral("# Title\n\nSome `code` and <http://x.org>\n\n- item\n"),
                   {{QStringLiteral("#"), QStringLiteral("punctuation.special")},
                    {QStringLiteral("Title"), QStringLiteral("text.title")},
                    {QStringLiteral("code"), QStringLiteral("text.literal")},
                    {QStringLiteral("http://x.org"), QStringLiteral("markup.link.url")},
                    {QStringLiteral("- "), QStringLiteral("punctuation.special")}}}),
    [](const ::testing::TestParamInfo<SyntaxCase> &info) { return std::string(info.param.name); });

class FastTextViewTest : public ::testing::Test
{
protected:
    std::unique_ptr<FastTextView> make(const QString &text, FastTextView::Options options = {})
    {
        auto view = std::make_unique<FastTextView>(text, options, environment.themes.get(),
                                                   environment.settings.get());
        show(view.get());
        return view;
    }
    static int caret(const FastTextView &view) { return view.textView()->textCursor().position(); }

    Environment environment;
};

TEST_F(FastTextViewTest, OtherSyntaxNamesAddNoColouring)
{
    for (const QString &syntax : {QString(), QStringLiteral("plain"), QStringLiteral("JSON")}) {
        auto view = make(QStringLiteral("{\"a\": 1}"), {syntax});
        EXPECT_EQ(view->highlighter(), nullptr) << syntax.toStdString();
        spinEventLoop(50);
        EXPECT_FALSE(formatAt(view->textView(), 1).hasProperty(QTextFormat::ForegroundBrush));
        EXPECT_EQ(view->textView()->palette().color(QPalette::Text), view->textColor());
    }
}

TEST_F(FastTextViewTest, AViewMadeEmptyColoursTheTextItIsGivenLater)
{
    auto view = make(QString(), {QStringLiteral("yaml")});
    spinEventLoop(50);
    view->setText(QStringLiteral("key: 1\nother: true\n"));
    const HighlightTheme theme = environment.themes->theme().toHighlightTheme(13, std::nullopt);
    const QColor number = *TreeSitterHighlighter::captureColor(theme, QStringLiteral("number"));
    ASSERT_TRUE(waitUntil([&] { return formatAt(view->textView(), 5).foreground().color() == number; }));
    // A later text is coloured as itself, not as the one it replaced.
    view->setText(QStringLiteral("a: 1\nb: \"xy\"\n"));
    const QColor string = *TreeSitterHighlighter::captureColor(theme, QStringLiteral("string"));
    EXPECT_TRUE(waitUntil([&] { return formatAt(view->textView(), 9).foreground().color() == string; }));
}

TEST_F(FastTextViewTest, AnEditIsReparsedIncrementallyAndRecoloured)
{
    const QString text = QStringLiteral("{\n  \"a\": 1,\n  \"b\": 2\n}\n");
    auto view = make(text, {QStringLiteral("json")});
    ASSERT_TRUE(waitUntil([&] { return coloured(*view); }));
    const int applied = view->highlighter()->appliedColouringCount();
    const QColor number = formatAt(view->textView(), int(text.indexOf(u"1"))).foreground().color();

    // Replace the number 1 by a string, as typed.
    QTextCursor cursor = view->textView()->textCursor();
    cursor.setPosition(int(text.indexOf(u"1")));
    cursor.setPosition(int(text.indexOf(u"1")) + 1, QTextCursor::KeepAnchor);
    view->textView()->setTextCursor(cursor);
    view->textView()->setFocus();
    QTest::keyClicks(view->textView(), QStringLiteral("\"s\""));
    ASSERT_TRUE(waitUntil([&] {
        return view->highlighter()->appliedColouringCount() > applied && !view->highlighter()->isBusy();
    }));
    EXPECT_TRUE(view->highlighter()->lastParseWasIncremental());
    const qsizetype string = view->text().indexOf(u"\"s\"");
    ASSERT_GE(string, 0);
    const QColor expected = formatAt(view->textView(), int(view->text().indexOf(u"\"a\""))).foreground().color();
    const HighlightTheme theme = environment.themes->theme().toHighlightTheme(13, std::nullopt);
    EXPECT_EQ(formatAt(view->textView(), int(string) + 1).foreground().color(),
              *TreeSitterHighlighter::captureColor(theme, QStringLiteral("string")));
    EXPECT_EQ(formatAt(view->textView(), int(view->text().indexOf(u"2"))).foreground().color(), number);
    EXPECT_NE(expected, QColor());
}

TEST_F(FastTextViewTest, ALargeTextIsColouredInViewBeforeItsWholeParseEnds)
{
    QString text;
    for (int i = 0; text.size() < 2 * TreeSitterHighlighter::RegionParseBytes; ++i)
        text += QStringLiteral("- name: user%1\n  count: %1\n").arg(i);
    auto view = make(text, {QStringLiteral("yaml")});
    const HighlightTheme theme = environment.themes->theme().toHighlightTheme(13, std::nullopt);
    const QColor number = *TreeSitterHighlighter::captureColor(theme, QStringLiteral("number"));
    const int firstCount = int(text.indexOf(u"count: 0")) + 7;
    ASSERT_TRUE(waitUntil([&] { return formatAt(view->textView(), firstCount).foreground().color() == number; }, 20000));
    // The region's colours came first, the whole tree's after them.
    ASSERT_TRUE(waitUntil([&] { return coloured(*view); }, 20000));
    EXPECT_GE(view->highlighter()->appliedColouringCount(), 2);
    EXPECT_EQ(formatAt(view->textView(), firstCount).foreground().color(), number);
}

TEST_F(FastTextViewTest, TypingReachesTheToolOnTheNextTurnOnce)
{
    auto view = make(QStringLiteral("ab"));
    QStringList received;
    view->setOnTextChange([&](const QString &text) { received.append(text); });
    view->textView()->setFocus();
    view->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(view->textView(), QStringLiteral("cd"));
    EXPECT_TRUE(received.isEmpty());
    spinEventLoop(20);
    ASSERT_EQ(received, QStringList{QStringLiteral("abcd")});
    // The tool's write of the same text back changes nothing: the caret stays where it is.
    view->textView()->moveCursor(QTextCursor::Start);
    view->textView()->moveCursor(QTextCursor::Right);
    view->setText(QStringLiteral("abcd"));
    EXPECT_EQ(caret(*view), 1);
    view->setText(QStringLiteral("xyz"));
    EXPECT_EQ(view->text(), u"xyz");
    spinEventLoop(20);
    EXPECT_EQ(received.size(), 1); // the tool's own text is not reported back
}

TEST_F(FastTextViewTest, JumpsToLinesAndColumns)
{
    auto view = make(QStringLiteral("a\nbb\nccc"));
    auto jump = [&](int line, int column, std::optional<QUuid> id = std::nullopt) {
        TextJumpRequest request{id.value_or(QUuid::createUuid()), line, column};
        view->setJumpRequest(request);
        return caret(*view);
    };
    EXPECT_EQ(jump(3, 1), 5);
    EXPECT_EQ(jump(4, 1), 8);
    EXPECT_EQ(jump(2, 2), 3);
    EXPECT_EQ(jump(5, 1), 3);  // no such line
    EXPECT_EQ(jump(1, 99), 8); // a column past the line's end runs on
    EXPECT_EQ(jump(0, 1), 8);
    EXPECT_EQ(jump(1, 0), 8);
    const QUuid used = QUuid::createUuid();
    EXPECT_EQ(jump(2, 1, used), 2);
    EXPECT_EQ(jump(3, 3, used), 2); // the same id is not acted on twice
}

TEST_F(FastTextViewTest, ALongLineIsHeldInBlocksButReadAndEditedAsOne)
{
    QString text = u"["_qs;
    for (int i = 0; i < 1500; ++i)
        text += u"1234567, "_qs;
    text += u"0]"_qs;
    auto view = make(text, {QStringLiteral("json")});
    QPlainTextEdit *edit = view->textView();
    ASSERT_GT(edit->document()->blockCount(), 3);
    EXPECT_EQ(view->text(), text);
    const HighlightTheme theme = environment.themes->theme().toHighlightTheme(13, std::nullopt);
    const QColor number = *TreeSitterHighlighter::captureColor(theme, QStringLiteral("number"));
    ASSERT_TRUE(waitUntil([&] { return formatAt(edit, 1).foreground().color() == number; }));

    // A jump lands on the true character, whichever block holds it.
    view->setJumpRequest(TextJumpRequest{QUuid::createUuid(), 1, 9001});
    QTextCursor caret = edit->textCursor();
    EXPECT_EQ(caret.block().text().at(caret.positionInBlock()), text.at(9000));

    // A selection across the first cut is copied without the boundary.
    const int cut = int(edit->document()->firstBlock().length()) - 1;
    caret.setPosition(cut - 4);
    caret.setPosition(cut + 5, QTextCursor::KeepAnchor);
    edit->setTextCursor(caret);
    edit->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.mid(cut - 4, 8));

    // Marks are laid in true offsets.
    view->setHighlightedRanges({HighlightedRange{{cut - 2, 4}, QColor(Qt::yellow)}});
    ASSERT_EQ(edit->extraSelections().size(), 1);
    EXPECT_EQ(edit->extraSelections().front().cursor.selectedText().remove(QChar(QChar::ParagraphSeparator)),
              text.mid(cut - 2, 4));

    // Backspace at the start of the second block takes the character before the cut.
    QStringList received;
    view->setOnTextChange([&](const QString &changed) { received.append(changed); });
    caret.setPosition(cut + 1);
    edit->setTextCursor(caret);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    spinEventLoop(20);
    QString expected = text;
    expected.replace(cut - 1, 1, u"\n"_qs);
    ASSERT_FALSE(received.isEmpty());
    EXPECT_EQ(received.back(), expected);
    EXPECT_EQ(view->text(), expected);
}

// A text of megabytes is held in a window: the document has only the part around the view, the
// view takes typing at once, and colours, jumps, marks, undo and copy work on the whole text.
TEST_F(FastTextViewTest, ALargeTextIsHeldInAWindowAndIsColoured)
{
    auto view = make(QString(), {QStringLiteral("yaml")});
    QStringList received;
    view->setOnTextChange([&](const QString &changed) { received.append(changed); });
    QString text;
    int records = 0;
    for (; text.size() < DocumentTextMirror::windowedTextLength + 1000; ++records)
        text += QStringLiteral("- name: user%1\n  count: %1\n").arg(records);
    view->setText(text);
    EXPECT_EQ(view->text(), text);
    EXPECT_FALSE(view->textView()->isReadOnly());
    const HighlightTheme theme = environment.themes->theme().toHighlightTheme(13, std::nullopt);
    const QColor number = *TreeSitterHighlighter::captureColor(theme, QStringLiteral("number"));
    const int firstCount = int(text.indexOf(u"count: 0")) + 7;
    ASSERT_TRUE(waitUntil([&] { return formatAt(view->textView(), firstCount).foreground().color() == number; }, 20000));
    EXPECT_LT(view->textView()->document()->characterCount(), 2 * DocumentTextMirror::windowLength);
    spinEventLoop(20);
    EXPECT_TRUE(received.isEmpty()); // the window is no edit of the user's

    // A jump far down moves the window there; its lines are coloured too.
    const qsizetype farCount = text.indexOf(QStringLiteral("count: %1\n").arg(records * 7 / 8));
    ASSERT_GT(farCount, DocumentTextMirror::windowLength);
    const int farLine = int(text.left(farCount).count(u'\n')) + 1;
    view->setJumpRequest(TextJumpRequest{QUuid::createUuid(), farLine, 10});
    const DocumentTextMirror &mirror = *view->findChild<DocumentTextMirror *>();
    ASSERT_TRUE(mirror.isWindowed());
    const TextRange window = mirror.window();
    ASSERT_TRUE(window.location <= farCount && farCount < window.end());
    const int shown = int(mirror.toDisplay(farCount + 7));
    ASSERT_TRUE(waitUntil([&] { return formatAt(view->textView(), shown).foreground().color() == number; }, 20000));
    // Typing there lands in the true text, and is undone by the Edit menu's slot.
    QTest::keyClick(view->textView(), Qt::Key_X);
    QString typed = text;
    typed.insert(farCount + 7, u'x');
    EXPECT_EQ(view->text().toStdString(), typed.toStdString());
    QMetaObject::invokeMethod(view->textView(), "undo");
    EXPECT_EQ(view->text().toStdString(), text.toStdString());
    // Marks far from the window are not in the document; Select All copies the whole text.
    view->setHighlightedRanges({{{2, 3}, Qt::yellow}, {{farCount, 5}, Qt::yellow}});
    EXPECT_EQ(view->textView()->extraSelections().size(), 1);
    QMetaObject::invokeMethod(view->textView(), "selectAll");
    view->textView()->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text().size(), text.size());
}

TEST(FastTextViewLines, StartsOfLinesFollowThePlatformsLineBreaks)
{
    struct Case
    {
        QString text;
        int line;
        std::optional<qsizetype> start;
    };
    const Case cases[] = {
        {QStringLiteral("a"), 2, 1},          {QStringLiteral("a\n"), 2, 2},
        {QStringLiteral("a\n"), 3, std::nullopt}, {QString(), 1, 0},
        {QString(), 2, std::nullopt},          {QStringLiteral("a\r\nb"), 2, 3},
        {QStringLiteral("a\rb\u2028c"), 3, 4}, {QStringLiteral("x"), 0, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FastTextView::characterOffset(c.line, c.text), c.start) << c.text.toStdString() << " " << c.line;
    EXPECT_EQ(FastTextView::leadingIndentForLine(9, u"x\n \t y  z"), u" \t ");
    EXPECT_EQ(FastTextView::leadingIndentForLine(0, u""), u"");
}

TEST_F(FastTextViewTest, ANewLineTakesTheLinesIndentationWhenAsked)
{
    struct Case
    {
        QString text;
        bool autoIndent;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("    foo"), true, QStringLiteral("    foo\n    ")},
        {QStringLiteral("\t\tfoo"), true, QStringLiteral("\t\tfoo\n\t\t")},
        {QStringLiteral("foo"), true, QStringLiteral("foo\n")},
        {QStringLiteral("    foo"), false, QStringLiteral("    foo\n")},
    };
    for (const Case &c : cases) {
        FastTextView::Options options;
        options.autoIndentOnNewline = c.autoIndent;
        auto view = make(c.text, options);
        view->textView()->setFocus();
        view->textView()->moveCursor(QTextCursor::End);
        QTest::keyClick(view->textView(), Qt::Key_Return);
        EXPECT_EQ(view->text(), c.expected);
    }
    // A paste that holds a line break is not indented.
    FastTextView::Options options;
    options.autoIndentOnNewline = true;
    auto view = make(QStringLiteral("  a"), options);
    view->textView()->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QStringLiteral("\nb"));
    view->textView()->paste();
    EXPECT_EQ(view->text(), u"  a\nb");
}

TEST_F(FastTextViewTest, BackgroundMarksReplaceEachOther)
{
    auto view = make(QStringLiteral("\U0001F642 one two"));
    view->setHighlightedRanges({{{3, 3}, Qt::yellow}, {{7, 3}, Qt::green}, {{8, 30}, Qt::red}});
    const auto selections = view->textView()->extraSelections();
    ASSERT_EQ(selections.size(), 2);
    EXPECT_EQ(selections[0].cursor.selectionStart(), 3);
    EXPECT_EQ(selections[0].cursor.selectedText(), u"one");
    EXPECT_EQ(selections[1].format.background().color(), QColor(Qt::green));
    view->setHighlightedRanges({});
    EXPECT_TRUE(view->textView()->extraSelections().isEmpty());
}

TEST_F(FastTextViewTest, JWTTimeClaimsAreLinksToTheTimeInspector)
{
    FastTextView::Options options{QStringLiteral("json"), false, TextDataType::jwt};
    const QString payload = QStringLiteral("{\n  \"sub\": \"x\",\n  \"exp\": 42,\n  \"iat\": 7\n}");
    auto view = make(payload, options);
    ASSERT_EQ(view->claimLinks().size(), 2);
    const auto selections = view->textView()->extraSelections();
    ASSERT_EQ(selections.size(), 2);
    EXPECT_EQ(selections[0].format.underlineStyle(), QTextCharFormat::DashUnderline);
    const HighlightTheme theme = environment.themes->theme().toHighlightTheme(13, std::nullopt);
    EXPECT_EQ(selections[0].format.underlineColor(), theme.colors.value(QStringLiteral("number")));

    std::optional<Module> selected;
    QString input;
    QObject context;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(Notifications::selectModule, &context,
                       [&](const auto &n) { selected = n.object.template value<Module>(); });
    center.addObserver(Notifications::setTimeInspectorInput, &context,
                       [&](const auto &n) { input = n.object.toString(); });
    QTextCursor at(view->textView()->document());
    at.setPosition(int(payload.indexOf(u"42")) + 1);
    const QPoint point = view->textView()->cursorRect(at).center();
    QTest::mouseClick(view->textView()->viewport(), Qt::LeftButton, {}, point);
    ASSERT_TRUE(selected);
    EXPECT_EQ(*selected, Module(Module::timeInspector));
    ASSERT_TRUE(waitUntil([&] { return !input.isEmpty(); }));
    EXPECT_EQ(input, u"42");

    // Invalid JSON drops the links at the next text; valid JSON brings them back.
    view->setText(QStringLiteral("{\"exp\": 42"));
    EXPECT_TRUE(view->claimLinks().isEmpty());
    view->setText(QStringLiteral("{\"exp\": 42}"));
    EXPECT_EQ(view->claimLinks().size(), 1);
}

TEST_F(FastTextViewTest, TheThemeAndBackgroundFollowTheAppearance)
{
    auto view = make(QStringLiteral("{\"a\": \"b\"}"), {QStringLiteral("json")});
    ASSERT_TRUE(waitUntil([&] { return coloured(*view); }));
    const QColor lightString = formatAt(view->textView(), 7).foreground().color();
    const QColor lightBase = view->textView()->palette().color(QPalette::Base);
    environment.setDark(true);
    ASSERT_TRUE(waitUntil([&] {
        return !view->highlighter()->isBusy() && formatAt(view->textView(), 7).foreground().color() != lightString;
    }));
    EXPECT_NE(view->textView()->palette().color(QPalette::Base), lightBase);
    EXPECT_EQ(view->textView()->palette().color(QPalette::Base),
              environment.settings->effectiveBackgroundColor(environment.themes->theme()));
}

} // namespace
