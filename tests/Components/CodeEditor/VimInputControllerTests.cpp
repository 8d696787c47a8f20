// The Vim rules, run over a plain-string buffer: each case starts from a text with the caret
// marked "|" (or a selection marked "[" and "]"), types keys and checks text, caret and mode.
#include "Components/CodeEditor/VimInputController.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

class FakeBuffer final : public VimTextBuffer
{
public:
    QString content;
    TextRange selection;
    bool editable = true;
    QString clipboard;
    int clipboardWrites = 0;
    int lines = 4;

    struct Edit
    {
        qsizetype location;
        QString removed;
        QString inserted;
    };
    std::vector<Edit> undoStack;
    std::vector<Edit> redoStack;

    TextSnapshot text() const override { return TextSnapshot(content); }
    TextRange selectedRange() const override { return selection; }
    void setSelectedRange(TextRange range) override
    {
        const qsizetype start = std::clamp<qsizetype>(range.location, 0, content.size());
        selection = {start, std::clamp<qsizetype>(range.end(), start, content.size()) - start};
    }
    bool isEditable() const override { return editable; }
    void insertText(const QString &text, TextRange range) override
    {
        undoStack.push_back({range.location, content.mid(range.location, range.length), text});
        redoStack.clear();
        content.replace(range.location, range.length, text);
        selection = {range.location + text.size(), 0};
    }
    void scrollRangeToVisible(TextRange) override { }
    bool canUndo() const override { return !undoStack.empty(); }
    // Like the platform text view: the restored text comes back selected.
    void undo() override
    {
        const Edit edit = undoStack.back();
        undoStack.pop_back();
        content.replace(edit.location, edit.inserted.size(), edit.removed);
        selection = {edit.location, edit.removed.size()};
        redoStack.push_back(edit);
    }
    bool canRedo() const override { return !redoStack.empty(); }
    void redo() override
    {
        const Edit edit = redoStack.back();
        redoStack.pop_back();
        content.replace(edit.location, edit.removed.size(), edit.inserted);
        selection = {edit.location, edit.inserted.size()};
        undoStack.push_back(edit);
    }
    void moveWordBackward() override
    {
        qsizetype at = selection.location;
        while (at > 0 && !content.at(at - 1).isLetterOrNumber())
            --at;
        while (at > 0 && content.at(at - 1).isLetterOrNumber())
            --at;
        selection = {at, 0};
    }
    void moveLine(int direction)
    {
        const qsizetype at = selection.location;
        const qsizetype lineStart = at == 0 ? 0 : content.lastIndexOf(u'\n', at - 1) + 1;
        const qsizetype column = at - lineStart;
        qsizetype target = lineStart;
        if (direction > 0) {
            const qsizetype lineBreak = content.indexOf(u'\n', at);
            if (lineBreak < 0)
                return;
            target = lineBreak + 1;
        } else {
            if (lineStart == 0)
                return;
            target = lineStart < 2 ? 0 : content.lastIndexOf(u'\n', lineStart - 2) + 1;
        }
        qsizetype end = content.indexOf(u'\n', target);
        if (end < 0)
            end = content.size();
        selection = {std::min(target + column, end), 0};
    }
    void moveLineDown() override { moveLine(1); }
    void moveLineUp() override { moveLine(-1); }
    int visibleLineCount() const override { return lines; }
    QString clipboardText() const override { return clipboard; }
    void setClipboardText(const QString &text) override
    {
        clipboard = text;
        ++clipboardWrites;
    }
};

// "a|bc": caret before b. "a[bc]d": selection of bc.
void load(FakeBuffer &buffer, QString marked)
{
    const qsizetype caret = marked.indexOf(u'|');
    if (caret >= 0) {
        marked.remove(caret, 1);
        buffer.content = marked;
        buffer.selection = {caret, 0};
        return;
    }
    const qsizetype open = marked.indexOf(u'[');
    const qsizetype close = marked.indexOf(u']');
    marked.remove(close, 1);
    marked.remove(open, 1);
    buffer.content = marked;
    buffer.selection = {open, close - open - 1};
}

QString marked(const FakeBuffer &buffer)
{
    QString text = buffer.content;
    if (buffer.selection.length == 0)
        return text.insert(buffer.selection.location, u'|');
    text.insert(buffer.selection.end(), u']');
    return text.insert(buffer.selection.location, u'[');
}

// Keys: plain characters, or <Esc>, <CR>, <Tab>, <BS>, <Left>, <Right>, <Up>, <Down>, <Home>,
// <End>, <PgUp>, <PgDn>, <Shift>, <C-x> (Control chord), <A-x> (Alt chord), {xy} (one key that
// types several characters, as an input method does).
std::vector<VimKeyEvent> parseKeys(const QString &keys)
{
    std::vector<VimKeyEvent> events;
    using Kind = VimKeyEvent::Kind;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys.at(i) == u'{') {
            const qsizetype end = keys.indexOf(u'}', i);
            events.push_back(VimKeyEvent::typed(keys.mid(i + 1, end - i - 1)));
            i = end;
            continue;
        }
        if (keys.at(i) == u'<') {
            const qsizetype end = keys.indexOf(u'>', i);
            const QString name = keys.mid(i + 1, end - i - 1);
            i = end;
            if (name == u"Esc")
                events.push_back(VimKeyEvent::ofKind(Kind::Escape));
            else if (name == u"CR")
                events.push_back(VimKeyEvent::typed(u"\r"_qs));
            else if (name == u"Tab")
                events.push_back(VimKeyEvent::typed(u"\t"_qs));
            else if (name == u"BS")
                events.push_back(VimKeyEvent::typed(QString(QChar(8))));
            else if (name == u"PgUp")
                events.push_back(VimKeyEvent::ofKind(Kind::PageUp));
            else if (name == u"PgDn")
                events.push_back(VimKeyEvent::ofKind(Kind::PageDown));
            else if (name == u"Shift")
                events.push_back(VimKeyEvent::ofKind(Kind::ModifierOnly));
            else if (name.startsWith(u"C-"))
                events.push_back(VimKeyEvent::controlChord(name.at(2)));
            else if (name.startsWith(u"A-")) {
                VimKeyEvent event = VimKeyEvent::typed(name.mid(2));
                event.alternate = true;
                events.push_back(event);
            } else
                events.push_back(VimKeyEvent::ofKind(Kind::Passthrough));
            continue;
        }
        events.push_back(VimKeyEvent::typed(QString(keys.at(i))));
    }
    return events;
}

// A buffer and a controller with Vim switched on.
struct VimSession
{
    FakeBuffer buffer;
    VimInputController vim;

    explicit VimSession(const QString &text, bool autoIndent = false)
    {
        load(buffer, text);
        vim.configure(true, true, autoIndent);
    }
    void type(const QString &keys)
    {
        for (const VimKeyEvent &event : parseKeys(keys))
            vim.handleKeyDown(event, buffer);
    }
    [[nodiscard]] QString text() const { return marked(buffer); }
};

struct VimCase
{
    const char *name;
    const char16_t *before;
    const char16_t *keys;
    const char16_t *after;
    VimEditorMode mode = VimEditorMode::Normal;
    bool autoIndent = false;
};

} // namespace

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

void PrintTo(const VimCase &c, std::ostream *os)
{
    *os << c.name;
}

class VimRules : public ::testing::TestWithParam<VimCase>
{
};

TEST_P(VimRules, KeysGiveTextCaretAndMode)
{
    const VimCase &c = GetParam();
    VimSession session(QString::fromUtf16(c.before), c.autoIndent);
    session.type(QString::fromUtf16(c.keys));
    EXPECT_EQ(session.text(), QString::fromUtf16(c.after));
    EXPECT_EQ(vimEditorModeRawValue(session.vim.mode()), vimEditorModeRawValue(c.mode));
}

using M = VimEditorMode;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Motions, VimRules, ::testing::Values(
    VimCase{"l moves right", u"a|bc", u"l", u"ab|c"},
    VimCase{"l stops on the last character", u"ab|c\nd", u"l", u"ab|c\nd"},
    VimCase{"h stops at the line start", u"abc\n|def", u"h", u"abc\n|def"},
    VimCase{"h with a count", u"abcd|e", u"3h", u"a|bcde"},
    VimCase{"j onto a shorter line lands on its last character", u"abc|def\nxy\n", u"j", u"abcdef\nx|y\n"},
    VimCase{"j onto an empty line lands at its start", u"ab|c\n\nxyz", u"j", u"abc\n|\nxyz"},
    VimCase{"k keeps the column", u"abc\nde|f", u"k", u"ab|c\ndef"},
    VimCase{"10j moves ten lines", u"|0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11", u"10j", u"0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n|10\n11"},
    VimCase{"0 goes to the line start", u"x\nabc|def", u"0", u"x\n|abcdef"},
    VimCase{"^ goes to the first non-blank", u"  \tab|c", u"^", u"  \t|abc"},
    VimCase{"$ goes to the last character", u"a|bc\nd", u"$", u"ab|c\nd"},
    VimCase{"w goes to the next word", u"one |two three", u"w", u"one two |three"},
    VimCase{"w on the last word goes to the last character", u"one |two", u"w", u"one tw|o"},
    VimCase{"w at a line end goes to the next line's first word", u"ab|c\n  def", u"w", u"abc\n  |def"},
    VimCase{"w stops at punctuation", u"|foo.bar", u"w", u"foo|.bar"},
    VimCase{"e goes to the word end", u"he|llo world", u"e", u"hell|o world"},
    VimCase{"e on a word end stays", u"hell|o world", u"e", u"hell|o world"},
    VimCase{"e twice never passes that point", u"hell|o world", u"ee", u"hell|o world"},
    VimCase{"2e goes to the end of the next word", u"hell|o world", u"2e", u"hello worl|d"},
    VimCase{"b goes back a word", u"one two |three", u"b", u"one |two three"},
    VimCase{"gg goes to the first line", u"  x\ny\nz|", u"gg", u"  |x\ny\nz"},
    VimCase{"5gg goes to line 5", u"|1\n2\n3\n4\n  5\n6", u"5gg", u"1\n2\n3\n4\n  |5\n6"},
    VimCase{"g then x does nothing", u"a\n|b", u"gx", u"a\n|b"},
    VimCase{"G goes to the last line", u"|a\nb\n c", u"G", u"a\nb\n |c"},
    VimCase{"3G goes to line 3", u"|a\nb\nc\nd", u"3G", u"a\nb\n|c\nd"},
    VimCase{"counts stop at 999", u"|a\nb", u"9999j", u"a\n|b"},
    VimCase{"f finds a character forward", u"a|bcabc", u"fc", u"ab|cabc"},
    VimCase{"2f finds the second one", u"a|bcabc", u"2fc", u"abcab|c"},
    VimCase{"t stops before the character", u"a|bcxd", u"tx", u"ab|cxd"},
    VimCase{"t then ; finds the same x again", u"a|bxcx", u"tx;", u"a|bxcx"},
    VimCase{"F finds a character backward", u"abca|bc", u"Fa", u"abc|abc"},
    VimCase{"T stops after the character", u"abcab|c", u"Ta", u"abca|bc"},
    VimCase{"f of a missing character still becomes the last search", u"a|bc", u"fz;", u"a|bc"},
    VimCase{"; repeats and , reverses", u"|a-b-c-d", u"f-;;,", u"a-b|-c-d"},
    VimCase{"searches stay in the line", u"a|b\nc", u"fc", u"a|b\nc"},
    VimCase{"; takes a count", u"|a-b-c-d", u"f-2;", u"a-b-c|-d"},
    VimCase{"Escape drops a pending search", u"a|bxc", u"f<Esc>x", u"a|xc"},
    VimCase{"j keeps the column across CRLF lines", u"a|b\r\ncd", u"j", u"ab\r\nc|d"},
    VimCase{"$ stops before a CRLF", u"|ab\r\ncd", u"$", u"a|b\r\ncd"},
    VimCase{"a key of several characters is no count", u"|a\nb\nc", u"{12}j", u"a\n|b\nc"},
    VimCase{"an unknown key clears the count", u"a|bcd", u"3zx", u"a|cd"},
    VimCase{"Ctrl-d moves half a page", u"|0\n1\n2\n3\n4\n5", u"<C-d>", u"0\n1\n|2\n3\n4\n5"},
    VimCase{"Ctrl-f moves a page", u"|0\n1\n2\n3\n4\n5", u"<C-f>", u"0\n1\n2\n3\n|4\n5"},
    VimCase{"Ctrl-b and Ctrl-u move back", u"0\n1\n2\n3\n4\n|5", u"<C-b><C-u>", u"|0\n1\n2\n3\n4\n5"},
    VimCase{"Page Down moves a page", u"|0\n1\n2\n3\n4\n5", u"<PgDn>", u"0\n1\n2\n3\n|4\n5"}));

INSTANTIATE_TEST_SUITE_P(Operators, VimRules, ::testing::Values(
    VimCase{"2d3w deletes six words", u"|w1 w2 w3 w4 w5 w6 w7 w8", u"2d3w", u"|w7 w8"},
    VimCase{"dh does nothing and clears the operator", u"ab|c", u"dhx", u"a|b"},
    VimCase{"dd deletes the line", u"a\n|b\nc", u"dd", u"a\n|c"},
    VimCase{"dd on the last line takes the line break before it", u"a\n|b", u"dd", u"|a"},
    VimCase{"dd then p re-creates the line below", u"a\n|b", u"ddp", u"a\n|b"},
    VimCase{"2dd deletes two lines", u"|a\nb\nc", u"2dd", u"|c"},
    VimCase{"dw on the last word of a line reaches the next word", u"ab |cd\n  ef", u"dw", u"ab |ef"},
    VimCase{"d$ and D delete to the line end", u"a|bc\nd", u"D", u"|a\nd"},
    VimCase{"d0 deletes to the line start", u"ab|cd", u"d0", u"|cd"},
    VimCase{"d^ deletes back to the first non-blank", u"  ab|cd", u"d^", u"  |cd"},
    VimCase{"dtx deletes up to the character before x", u"a|bcxd", u"dtx", u"a|xd"},
    VimCase{"dfx deletes through x", u"a|bcxd", u"dfx", u"a|d"},
    VimCase{"d; deletes through the last search's next match", u"|a-b-c", u"f-d;", u"a|c"},
    VimCase{"d, deletes back through the reversed search", u"|a-b-c-d", u"f-ld,", u"a|-c-d"},
    VimCase{"ctx changes up to x", u"a|bcxd", u"ctx", u"a|xd", M::Insert},
    VimCase{"de deletes through the word end", u"|abc def", u"de", u"| def"},
    VimCase{"2D deletes to the end of the next line", u"a|bc\nde\nf", u"2D", u"|a\nf"},
    VimCase{"d2d multiplies into two lines", u"|a\nb\nc", u"d2d", u"|c"},
    VimCase{"cc on the last line adds no line break", u"a\n  b|c", u"cc", u"a\n  |", M::Insert, true},
    VimCase{"2yy then p on the last line adds new last lines", u"|a\nb\nc", u"2yyjjp", u"a\nb\nc\n|a\nb"},
    VimCase{"dd then p on the emptied text", u"|a", u"ddp", u"|a"},
    VimCase{"line commands on an empty text do nothing", u"|", u"ddxXJ", u"|"},
    VimCase{"cw changes to the word end", u"|abc def", u"cw", u"| def", M::Insert},
    VimCase{"C changes to the line end", u"a|bc\nd", u"C", u"a|\nd", M::Insert},
    VimCase{"cc keeps the indent with auto-indent", u"  ab|c\nd", u"cc", u"  |\nd", M::Insert, true},
    VimCase{"S without auto-indent empties the line", u"  ab|c\nd", u"S", u"|\nd", M::Insert},
    VimCase{"yw yanks without moving", u"|ab cd", u"yw", u"|ab cd"},
    VimCase{"yy then P puts the line above", u"a\n|b", u"yyP", u"a\n|b\nb"},
    VimCase{"Escape clears a pending operator", u"a|bc", u"d<Esc>x", u"a|c"},
    VimCase{"an arrow cancels a pending operator", u"a|bc", u"d<Right>x", u"a|c"},
    VimCase{"Shift alone keeps a pending operator", u"a|bc", u"d<Shift>$", u"|a"}));

INSTANTIATE_TEST_SUITE_P(Edits, VimRules, ::testing::Values(
    VimCase{"x deletes a character", u"a|bc", u"x", u"a|c"},
    VimCase{"x on an empty line does nothing", u"a\n|\nb", u"x", u"a\n|\nb"},
    VimCase{"x with a large count stops at the line end", u"ab|cd\nef", u"5x", u"a|b\nef"},
    VimCase{"x keeps a composed character whole", u"a|e\u0301b", u"x", u"a|b"},
    VimCase{"X deletes before the caret", u"ab|c", u"X", u"a|c"},
    VimCase{"X at a line start does nothing", u"a\n|bc", u"X", u"a\n|bc"},
    VimCase{"2X deletes two before the caret", u"abc|d", u"2X", u"a|d"},
    VimCase{"s on an empty line still enters insert mode", u"ab\n|\nc", u"s", u"ab\n|\nc", M::Insert},
    VimCase{"Escape drops a pending replacement", u"a|bc", u"r<Esc>x", u"a|c"},
    VimCase{"s substitutes", u"a|bc", u"s", u"a|c", M::Insert},
    VimCase{"r replaces one character", u"a|bc", u"rx", u"a|xc"},
    VimCase{"3r replaces three", u"a|bcd", u"3rx", u"a|xxx"},
    VimCase{"r then Return puts a carriage return", u"a|bc", u"r<CR>", u"a|\rc"},
    VimCase{"r with a count past the line end replaces what there is", u"a|bc\nd", u"5rx", u"a|xx\nd"},
    VimCase{"3J joins three lines with single spaces", u"|a\n  b\n c", u"3J", u"a| b c"},
    VimCase{"J on the last line does nothing", u"a\n|b", u"J", u"a\n|b"},
    VimCase{"J keeps no space after a blank", u"|a \nb", u"J", u"a |b"},
    VimCase{"o opens a line below", u"a|b\nc", u"o", u"ab\n|\nc", M::Insert},
    VimCase{"o copies the indent with auto-indent", u"  a|b\nc", u"o", u"  ab\n  |\nc", M::Insert, true},
    VimCase{"O opens a line above with its indent", u"x\n  a|b", u"O", u"x\n  |\n  ab", M::Insert, true},
    VimCase{"i enters insert mode", u"a|b", u"i", u"a|b", M::Insert},
    VimCase{"a enters after the character", u"a|bc", u"a", u"ab|c", M::Insert},
    VimCase{"I enters at the first non-blank", u"  a|bc", u"I", u"  |abc", M::Insert},
    VimCase{"A enters at the line end", u"a|bc\nd", u"A", u"abc|\nd", M::Insert},
    VimCase{"Escape from insert steps back", u"ab|c", u"i<Esc>", u"a|bc"},
    VimCase{"Escape at a line start stays", u"a\n|bc", u"i<Esc>", u"a\n|bc"},
    VimCase{"insert mode leaves keys to the view", u"a|b", u"ix", u"a|b", M::Insert},
    VimCase{"Return, Tab, Space and Backspace do nothing", u"a|b", u"<CR><Tab> <BS>", u"a|b"},
    VimCase{"Alt chords do nothing", u"a|b", u"<A-x>", u"a|b"},
    VimCase{"xp swaps characters", u"a|bc", u"xp", u"ac|b"},
    VimCase{"p on an empty line puts after its line break", u"|a\n\nc", u"xjp", u"\n\n|ac"},
    VimCase{"u undoes and leaves a caret", u"a\n|b\nc", u"ddu", u"a\n|b\nc"},
    VimCase{"Ctrl-r redoes", u"a\n|b\nc", u"ddu<C-r>", u"a\n|c"},
    VimCase{"3u undoes three edits", u"|abcd", u"xxxx3u", u"|bcd"}));

INSTANTIATE_TEST_SUITE_P(Visual, VimRules, ::testing::Values(
    VimCase{"v selects the character under the caret", u"a|bc", u"v", u"a[b]c", M::Visual},
    VimCase{"motions move the head", u"a|bcd", u"vll", u"a[bcd]", M::Visual},
    VimCase{"the selection follows the head backwards", u"ab|cd", u"vhh", u"[abc]d", M::Visual},
    VimCase{"v again leaves visual mode", u"a|bc", u"vlv", u"ab|c"},
    VimCase{"Escape leaves at the head", u"a|bcd", u"vll<Esc>", u"abc|d"},
    VimCase{"V selects whole lines", u"ab\n|cd\nef", u"V", u"ab\n[cd\n]ef", M::VisualLine},
    VimCase{"v and V switch between the visual modes", u"ab\n|cd\nef", u"vV", u"ab\n[cd\n]ef", M::VisualLine},
    VimCase{"d deletes the selection", u"a|bcd", u"vlld", u"a|"},
    VimCase{"Vd deletes the lines", u"ab\n|cd\nef", u"Vd", u"ab\n|ef"},
    VimCase{"c changes the selection", u"a|bcd", u"vlc", u"a|d", M::Insert},
    VimCase{"V c keeps a line break for the new text", u"ab\n|cd\nef", u"Vc", u"ab\n|\nef", M::Insert},
    VimCase{"y yanks and leaves at the head", u"a|bcd", u"vly", u"ab|cd"},
    VimCase{"vJ joins the line with the next", u"|a\nb\nc", u"vJ", u"a| b\nc"},
    VimCase{"VjJ joins the selected lines", u"|a\nb\nc", u"VjJ", u"a| b\nc"},
    VimCase{"r replaces every selected character but line breaks", u"a|b\ncd", u"vjrx", u"a|x\nxx"},
    VimCase{"p over a selection puts the register", u"|xab", u"xvlp", u"|x"},
    VimCase{"V p with a character register keeps the line break after the lines",
            u"Z|\na\nb\nc", u"hxjVjp", u"\n|Z\nc"},
    VimCase{"Ctrl-r does nothing in visual mode", u"a|bc", u"xu" "v<C-r>", u"a[b]c", M::Visual},
    VimCase{"V again leaves visual-line mode", u"a|bc", u"VV", u"a|bc"},
    VimCase{"b moves the head back a word", u"one two |three", u"vb", u"one [two t]hree", M::Visual},
    VimCase{"G moves the head to the last line", u"|a\nb\nc", u"vG", u"[a\nb\nc]", M::Visual},
    VimCase{"u does nothing in visual mode", u"a|bc", u"vu", u"a[b]c", M::Visual},
    VimCase{"x deletes the selection", u"a|bcd", u"vlx", u"a|d"},
    VimCase{"s changes the selection", u"a|bcd", u"vls", u"a|d", M::Insert},
    VimCase{"J without a later line keeps visual mode", u"a|b", u"vJ", u"a[b]", M::Visual},
    VimCase{"V y then p puts the line below", u"|ab\ncd", u"Vyp", u"ab\n|ab\ncd"},
    VimCase{"V p with a line register replaces the line", u"a\n|b\nc", u"yyjVp", u"a\nb\n|b"},
    VimCase{"v p with a line register puts it on lines of its own", u"x\n|abc", u"yykvp", u"|\nabc\n\nabc"},
    VimCase{"p over a selection keeps what it replaced", u"|abc", u"xvpp", u"a|bc"},
    VimCase{"P over a selection keeps the register", u"|abc", u"xvPp", u"a|ac"}));
// clang-format on

VimKeyEvent key(const QString &keys)
{
    return parseKeys(keys).front();
}

TEST(VimInputController, CountedLinesMoveThatFar)
{
    QString lines;
    for (int i = 0; i < 1200; ++i)
        lines += QStringLiteral("l%1\n").arg(i);
    VimSession session(u'|' + lines);
    auto line = [&] {
        return session.buffer.content.left(session.buffer.selection.location).count(u'\n');
    };
    session.type(u"32j"_qs);
    EXPECT_EQ(line(), 32);
    session.type(u"9999j"_qs);
    EXPECT_EQ(line(), 32 + 999);
}

TEST(VimInputController, DisabledConsumesNothing)
{
    FakeBuffer buffer;
    load(buffer, u"a|b"_qs);
    VimInputController vim;
    for (const QString &keys : {u"x"_qs, u"<Esc>"_qs, u"<C-r>"_qs, u"d"_qs})
        EXPECT_FALSE(vim.handleKeyDown(key(keys), buffer));
    EXPECT_EQ(marked(buffer), u"a|b"_qs);
    EXPECT_EQ(vim.mode(), VimEditorMode::Insert);
}

TEST(VimInputController, ControlChordsOutsideVimReachTheEditor)
{
    // Copy, paste, undo and the menus' own chords pass through; Vim's own are consumed.
    VimSession session(u"a|b"_qs);
    VimInputController &vim = session.vim;
    for (QChar chord : {u'c', u'v', u'z', u's', u'o'}) {
        EXPECT_FALSE(vim.handleKeyDown(VimKeyEvent::controlChord(chord), session.buffer))
            << chord.toLatin1();
        EXPECT_FALSE(vim.wantsKeyBeforeShortcuts(VimKeyEvent::controlChord(chord)));
    }
    for (QChar chord : {u'r', u'f', u'b', u'd', u'u'}) {
        EXPECT_TRUE(vim.handleKeyDown(VimKeyEvent::controlChord(chord), session.buffer))
            << chord.toLatin1();
        EXPECT_TRUE(vim.wantsKeyBeforeShortcuts(VimKeyEvent::controlChord(chord)));
    }
    // Ctrl+Alt chords are the window's too (Ctrl+Alt+S toggles the sidebar).
    VimKeyEvent controlAlt = VimKeyEvent::controlChord(u'f');
    controlAlt.alternate = true;
    EXPECT_FALSE(vim.handleKeyDown(controlAlt, session.buffer));
    EXPECT_FALSE(vim.wantsKeyBeforeShortcuts(controlAlt));
    EXPECT_FALSE(vim.handleKeyDown(key(u"<Left>"_qs), session.buffer));
    EXPECT_TRUE(vim.wantsKeyBeforeShortcuts(key(u"<Esc>"_qs)));
    session.type(u"i"_qs);
    EXPECT_FALSE(vim.wantsKeyBeforeShortcuts(VimKeyEvent::controlChord(u'f')));
    EXPECT_TRUE(vim.wantsKeyBeforeShortcuts(key(u"<Esc>"_qs)));
}

TEST(VimInputController, YankWritesTheClipboardButDeletesDoNot)
{
    VimSession session(u"|one\ntwo\nthree"_qs);
    FakeBuffer &buffer = session.buffer;
    buffer.clipboard = u"copied elsewhere"_qs;
    session.type(u"xdwjddcc<Esc>"_qs);
    EXPECT_EQ(buffer.clipboard, u"copied elsewhere"_qs);
    EXPECT_EQ(buffer.clipboardWrites, 0);
    load(buffer, u"|one\ntwo"_qs);
    session.type(u"yy"_qs);
    EXPECT_EQ(buffer.clipboard, u"one\n"_qs);
    session.type(u"vly"_qs);
    EXPECT_EQ(buffer.clipboard, u"on"_qs);
    session.type(u"yfe"_qs);
    EXPECT_EQ(buffer.clipboard, u"ne"_qs);
    session.type(u"dfe"_qs);
    EXPECT_EQ(buffer.content, u"o\ntwo"_qs);
    EXPECT_EQ(buffer.clipboard, u"ne"_qs) << "a delete by search keeps the clipboard";
    EXPECT_EQ(buffer.clipboardWrites, 3);
}

TEST(VimInputController, PasteTakesTheClipboardUntilTheRegisterIsSet)
{
    VimSession session(u"a|b"_qs);
    session.buffer.clipboard = u"Q"_qs;
    session.type(u"p"_qs);
    EXPECT_EQ(session.text(), u"ab|Q"_qs);
    session.type(u"x"_qs); // register: "Q"
    session.buffer.clipboard = u"later"_qs;
    session.type(u"P"_qs);
    EXPECT_EQ(session.text(), u"a|Qb"_qs);
}

TEST(VimInputController, PasteRepeatsAreCapped)
{
    VimSession session(u'|' + QString(10000, u'r'));
    session.type(u"v$y999p"_qs);
    EXPECT_EQ(session.buffer.content.size(), 10000 + 500 * 10000);
}

using ModeReports = std::vector<std::pair<VimEditorMode, bool>>;

TEST(VimInputController, ReadOnlyEditorStaysInNormalMode)
{
    FakeBuffer buffer;
    load(buffer, u"a|bc"_qs);
    VimInputController vim;
    ModeReports reports;
    vim.onModeChange
        = [&](VimEditorMode mode, bool enabled) { reports.emplace_back(mode, enabled); };
    vim.configure(true, false, false);
    EXPECT_EQ(vim.mode(), VimEditorMode::Normal);
    for (const VimKeyEvent &event : parseKeys(u"ixoddp"_qs))
        vim.handleKeyDown(event, buffer);
    EXPECT_EQ(marked(buffer), u"a|bc"_qs);
    EXPECT_EQ(vim.mode(), VimEditorMode::Normal);
    // Yanking still works in a read-only editor.
    vim.handleKeyDown(key(u"y"_qs), buffer);
    vim.handleKeyDown(key(u"y"_qs), buffer);
    EXPECT_EQ(buffer.clipboard, u"abc"_qs);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), std::make_pair(VimEditorMode::Normal, true));
}

TEST(VimInputController, ConfigureReportsAndSwitchesModes)
{
    FakeBuffer buffer;
    load(buffer, u"a|bc"_qs);
    VimInputController vim;
    ModeReports reports;
    vim.onModeChange
        = [&](VimEditorMode mode, bool enabled) { reports.emplace_back(mode, enabled); };
    vim.configure(true, true, false);
    vim.handleKeyDown(key(u"v"_qs), buffer);
    vim.configure(true, true, false); // an ordinary update reports the unchanged mode
    vim.configure(false, true, false);
    const ModeReports expected {{VimEditorMode::Normal, true},
                                {VimEditorMode::Visual, true},
                                {VimEditorMode::Visual, true},
                                {VimEditorMode::Insert, false}};
    EXPECT_EQ(reports, expected);
    EXPECT_FALSE(vim.handleKeyDown(key(u"x"_qs), buffer));
}

TEST(VimInputController, AVisualSelectionShrinksWithATextChangedFromOutside)
{
    VimSession session(u"ab|cdef"_qs);
    session.type(u"v$"_qs);
    ASSERT_EQ(session.text(), u"ab[cdef]"_qs);
    session.buffer.content = u"ab"_qs; // replaced by the tool
    session.type(u"l"_qs);
    EXPECT_EQ(session.text(), u"a[b]"_qs) << "an anchor past the end counts as the last character";
    session.buffer.content.clear();
    session.type(u"l"_qs);
    EXPECT_EQ(session.text(), u"|"_qs);
    EXPECT_EQ(session.vim.mode(), VimEditorMode::Visual);
}

} // namespace
