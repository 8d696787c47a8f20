#include "Components/HTTPTextView/HTTPTextView.h"
#include "Components/HTTPTextView/NSTextViewGutter.h"
#include "Components/TextPatterns/TextLines.h"
#include "TextViewTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::spinEventLoop;
using testing_support::waitUntil;
using text_view_testing::formatAt;

const QString requests = QStringLiteral("### First\n"
                                        "GET https://example.test/a\n"
                                        "Accept: */*\n"
                                        "\n"
                                        "### Second\n"
                                        "POST https://example.test/b\n"
                                        "Content-Type: application/json\n"
                                        "\n"
                                        "{}\n");

// The HTTP client's use of the gutter: a run button at every request line.
struct RunButtons
{
    QList<QString> rebuiltWith;
    QList<int> ran;

    HTTPTextView::GutterUpdateHandler handler()
    {
        return [this](NSTextViewGutter *gutter, const QString &text) {
            rebuiltWith.append(text);
            gutter->removeAllAccessories();
            for (const TextLines::Line &line : TextLines::lines(text)) {
                const QStringView trim = TextLines::trimmed(line.text);
                if (trim.startsWith(u"GET ") || trim.startsWith(u"POST ")) {
                    const int number = TextLines::lineCount(QStringView(text).left(line.start));
                    gutter->addAccessory(number, QIcon(), [this, number] { ran.append(number); });
                }
            }
        };
    }
};

QList<int> buttonLines(const HTTPTextView &view)
{
    return view.gutter()->accessories().keys();
}

// Types TEXT key by key, Return for each line break.
void type(QWidget *widget, const QString &text)
{
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(widget, Qt::Key_Return);
        QTest::keyClicks(widget, lines[i]);
    }
}

void putCaret(HTTPTextView &view, int position)
{
    QTextCursor cursor = view.textView()->textCursor();
    cursor.setPosition(position);
    view.textView()->setTextCursor(cursor);
}

struct Fixture
{
    explicit Fixture(const QString &text, bool withButtons = true)
    {
        view = std::make_unique<HTTPTextView>(
            text, true, withButtons ? buttons.handler() : HTTPTextView::GutterUpdateHandler(),
            [this](int line) { commandLines.append(line); }, env.themes.get(), &env.defaults);
        view->setOnTextChange([this](const QString &text) { bound = text; });
        text_view_testing::show(view.get());
    }
    [[nodiscard]] QColor colourAt(const QString &what, int offset = 0) const
    {
        const int at = int(view->text().indexOf(what));
        EXPECT_GE(at, 0) << what.toStdString();
        return formatAt(view->textView(), at + offset).foreground().color();
    }
    [[nodiscard]] bool boldAt(const QString &what) const
    {
        return formatAt(view->textView(), int(view->text().indexOf(what))).font().bold();
    }

    text_view_testing::Environment env;
    RunButtons buttons;
    QList<int> commandLines;
    QString bound;
    std::unique_ptr<HTTPTextView> view;
};

TEST(HTTPTextView, ColoursTheRequestFileFromTheTheme)
{
    Fixture f(requests);
    const Theme &theme = f.env.themes->theme();
    EXPECT_EQ(f.colourAt(QStringLiteral("GET")), theme.color(ThemeToken::keyword));
    EXPECT_TRUE(f.boldAt(QStringLiteral("GET")));
    EXPECT_EQ(f.colourAt(QStringLiteral("Accept")), theme.color(ThemeToken::entityName));
    EXPECT_EQ(f.colourAt(QStringLiteral(": */*")), theme.color(ThemeToken::punctuation));
    EXPECT_EQ(f.colourAt(QStringLiteral(" */*")), theme.color(ThemeToken::string));
    EXPECT_EQ(f.colourAt(QStringLiteral("### First")), theme.color(ThemeToken::comment));
    EXPECT_EQ(f.colourAt(QStringLiteral(" First")), theme.color(ThemeToken::type));
    EXPECT_EQ(f.view->textView()->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Built with the handler: one rebuild at once, a button on each request line.
    EXPECT_EQ(f.buttons.rebuiltWith.size(), 1);
    EXPECT_EQ(buttonLines(*f.view), (QList<int> {2, 6}));
}

TEST(HTTPTextView, TypingRecoloursTheEditedLines)
{
    struct Case
    {
        const char *name;
        QString typed; // at the end of the "Accept: */*" line
        QString coloured; // a piece whose colour is checked afterwards
        ThemeToken token;
    };
    const Case cases[] = {
        // A new header line after the one edited: the lines of the edit are recoloured.
        {"new header", QStringLiteral("\nX-Key: v"), QStringLiteral("X-Key"),
         ThemeToken::entityName},
        {"reference", QStringLiteral(" {{token}}"), QStringLiteral("token"), ThemeToken::variable},
    };
    for (const Case &c : cases) {
        Fixture f(requests);
        putCaret(*f.view, int(requests.indexOf(u"*/*") + 3));
        type(f.view->textView(), c.typed);
        EXPECT_EQ(f.colourAt(c.coloured), f.env.themes->theme().color(c.token)) << c.name;
        EXPECT_EQ(f.bound, f.view->text()) << c.name;
    }
}

TEST(HTTPTextView, SplittingAHeaderLineColoursBothHalves)
{
    Fixture f(requests);
    putCaret(*f.view, int(requests.indexOf(u"ept:")));
    QTest::keyClick(f.view->textView(), Qt::Key_Return);
    // "Acc" is now a header without a colon; "ept: */*" below it is a header of its own.
    EXPECT_EQ(f.colourAt(QStringLiteral("ept")),
              f.env.themes->theme().color(ThemeToken::entityName));
    EXPECT_EQ(f.colourAt(QStringLiteral(": */*")),
              f.env.themes->theme().color(ThemeToken::punctuation));
    const int acc = int(f.view->text().indexOf(u"Acc"));
    EXPECT_FALSE(formatAt(f.view->textView(), acc).hasProperty(QTextFormat::ForegroundBrush));
}

TEST(HTTPTextView, CommandReturnReportsTheCaretLine)
{
    struct Case
    {
        const char *name;
        QString before; // the text before the caret
        Qt::KeyboardModifiers modifiers;
        QList<int> reported;
    };
    const Case cases[] = {
        {"first line", QString(), Qt::ControlModifier, {1}},
        {"third line",
         QStringLiteral("### First\nGET https://example.test/a\nAcc"),
         Qt::ControlModifier,
         {3}},
        {"other modifiers too",
         QStringLiteral("### First\n"),
         Qt::ControlModifier | Qt::ShiftModifier,
         {2}},
        {"plain Return types", QStringLiteral("### First\n"), Qt::NoModifier, {}},
    };
    for (const Case &c : cases) {
        Fixture f(requests);
        putCaret(*f.view, int(c.before.size()));
        QTest::keyClick(f.view->textView(), Qt::Key_Return, c.modifiers);
        EXPECT_EQ(f.commandLines, c.reported) << c.name;
        EXPECT_EQ(f.view->text() == requests, !c.reported.isEmpty()) << c.name;
    }
}

TEST(HTTPTextView, CommandReturnWithoutAHandlerInsertsNothing)
{
    text_view_testing::Environment env;
    HTTPTextView view(requests, true, {}, {}, env.themes.get(), &env.defaults);
    text_view_testing::show(&view);
    QTest::keyClick(view.textView(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(view.text(), requests);
}

TEST(HTTPTextView, LineEditsShiftTheButtonsAtOnceAndTheToolRebuildsThemLater)
{
    struct Case
    {
        const char *name;
        int caret; // before the edit
        std::function<void(QWidget *)> edit;
        QList<int> shifted; // at once
        QList<int> rebuilt; // after the pause
    };
    const int endOfAccept = int(requests.indexOf(u"*/*") + 3);
    const int startOfSecond = int(requests.indexOf(u"### Second"));
    const Case cases[] = {
        {"line added above the second request",
         endOfAccept,
         [](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); },
         {2, 7},
         {2, 7}},
        {"two lines added",
         endOfAccept,
         [](QWidget *w) { type(w, QStringLiteral("\nA: b\nC: d")); },
         {2, 8},
         {2, 8}},
        {"line removed",
         startOfSecond,
         [](QWidget *w) { QTest::keyClick(w, Qt::Key_Backspace); },
         {2, 5},
         {2, 5}},
        {"no line change",
         endOfAccept,
         [](QWidget *w) { QTest::keyClicks(w, QStringLiteral(",text/*")); },
         {2, 6},
         {2, 6}},
    };
    for (const Case &c : cases) {
        Fixture f(requests);
        putCaret(*f.view, c.caret);
        c.edit(f.view->textView());
        EXPECT_EQ(buttonLines(*f.view), c.shifted) << c.name;
        EXPECT_EQ(f.buttons.rebuiltWith.size(), 1) << c.name; // not yet
        ASSERT_TRUE(waitUntil([&] { return f.buttons.rebuiltWith.size() == 2; })) << c.name;
        spinEventLoop(HTTPTextView::gutterUpdateDelayMs + 100);
        EXPECT_EQ(f.buttons.rebuiltWith.size(), 2) << c.name; // once, after the last change
        EXPECT_EQ(f.buttons.rebuiltWith.last(), f.view->text()) << c.name;
        EXPECT_EQ(buttonLines(*f.view), c.rebuilt) << c.name;
        // A shifted button runs the request of its new line.
        f.view->gutter()->accessories().value(c.rebuilt.last())->click();
        EXPECT_EQ(f.buttons.ran, QList<int> {c.rebuilt.last()}) << c.name;
    }
}

TEST(HTTPTextView, APasteOverTheLimitRecoloursAllAndRebuildsTheButtonsAtOnce)
{
    Fixture f(requests);
    QString pasted;
    for (int i = 0; i < 40; ++i)
        pasted += QStringLiteral("X-Header-%1: some value\n").arg(i);
    ASSERT_GT(pasted.size(), HTTPTextView::incrementalLimit);
    putCaret(*f.view, int(requests.indexOf(u"Accept")));
    QApplication::clipboard()->setText(pasted);
    f.view->textView()->paste();
    EXPECT_EQ(f.buttons.rebuiltWith.size(), 2);
    // The immediate rebuild already placed the buttons; they are not shifted a second time.
    EXPECT_EQ(buttonLines(*f.view), (QList<int> {2, 46}));
    EXPECT_EQ(f.colourAt(QStringLiteral("X-Header-39")),
              f.env.themes->theme().color(ThemeToken::entityName));
    ASSERT_TRUE(waitUntil([&] { return f.buttons.rebuiltWith.size() == 3; }));
    EXPECT_EQ(buttonLines(*f.view), (QList<int> {2, 46}));
}

TEST(HTTPTextView, TheToolsTextReplacesTheViewsWithoutEchoingBack)
{
    Fixture f(requests);
    f.bound.clear();
    const QString replaced = QStringLiteral("GET /one\n\nGET /two\n");
    f.view->setText(replaced);
    EXPECT_EQ(f.view->text(), replaced);
    EXPECT_TRUE(f.bound.isEmpty());
    EXPECT_EQ(buttonLines(*f.view), (QList<int> {1, 3}));
    EXPECT_EQ(f.colourAt(QStringLiteral("GET /two")),
              f.env.themes->theme().color(ThemeToken::keyword));
    f.view->setEditable(false);
    EXPECT_TRUE(f.view->textView()->isReadOnly());
}

TEST(HTTPTextView, AppearanceFollowsTheThemeByNameAndTheSettings)
{
    Fixture f(requests);
    const QColor lightKeyword = f.colourAt(QStringLiteral("GET"));
    f.env.setDark(true);
    spinEventLoop(10);
    EXPECT_EQ(f.colourAt(QStringLiteral("GET")), f.env.themes->theme().color(ThemeToken::keyword));
    EXPECT_NE(f.colourAt(QStringLiteral("GET")), lightKeyword);
    EXPECT_EQ(f.view->gutter()->backgroundColor(), f.view->effectiveBackgroundColor());
    EXPECT_EQ(f.view->textView()->palette().color(QPalette::Base),
              f.view->effectiveBackgroundColor());

    // Same name, other colours: nothing is applied again.
    Theme recoloured = f.env.themes->theme();
    recoloured.colorMap.clear();
    recoloured.foregroundColor = QColor(Qt::red);
    const QColor before = f.colourAt(QStringLiteral("GET"));
    f.env.themes->setTheme(recoloured, ColorScheme::dark);
    spinEventLoop(10);
    EXPECT_EQ(f.colourAt(QStringLiteral("GET")), before);

    f.env.defaults.setBool(QStringLiteral("useThemeBackgroundDark"), false);
    spinEventLoop(10);
    EXPECT_EQ(f.view->effectiveBackgroundColor(),
              QApplication::palette().color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(f.view->gutter()->backgroundColor(), f.view->effectiveBackgroundColor());

    f.env.defaults.setDouble(QStringLiteral("editorFontSize"), 17.0);
    spinEventLoop(10);
    EXPECT_EQ(f.view->textView()->font().pointSizeF(), 17.0);
}

} // namespace
