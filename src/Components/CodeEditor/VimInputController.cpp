#include "Components/CodeEditor/VimInputController.h"

#include <QKeyEvent>
#include <QTextBoundaryFinder>

namespace {

constexpr int kMaximumCount = 999;
constexpr qsizetype kMaximumPasteLength = 5'000'000;

bool isLineTerminator(QChar ch)
{
    const char16_t u = ch.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

bool isBlank(QChar ch)
{
    return ch == u' ' || ch == u'\t';
}

char32_t scalarAt(const QString &text, qsizetype index)
{
    const QChar ch = text.at(index);
    if (ch.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(ch, text.at(index + 1));
    return ch.unicode();
}

bool isWhitespaceOrNewline(char32_t scalar)
{
    return QChar::isSpace(scalar) || (scalar >= 0x09 && scalar <= 0x0D) || scalar == 0x85;
}

QString repeated(const QString &text, int times)
{
    return times <= 0 ? QString() : text.repeated(times);
}

QString joinedCopies(const QString &text, int copies)
{
    QString result;
    result.reserve((text.size() + 1) * std::max(0, copies));
    for (int i = 0; i < copies; ++i) {
        if (i > 0)
            result += u'\n';
        result += text;
    }
    return result;
}

} // namespace

QString vimEditorModeRawValue(VimEditorMode mode)
{
    switch (mode) {
    case VimEditorMode::Normal:
        return QStringLiteral("NORMAL");
    case VimEditorMode::Insert:
        return QStringLiteral("INSERT");
    case VimEditorMode::Visual:
        return QStringLiteral("VISUAL");
    case VimEditorMode::VisualLine:
        return QStringLiteral("V-LINE");
    }
    return {};
}

// MARK: - Key events

VimKeyEvent VimKeyEvent::fromKeyEvent(const QKeyEvent &event)
{
    VimKeyEvent key;
    const int code = event.key();
    switch (code) {
    case Qt::Key_Escape:
        key.kind = Kind::Escape;
        break;
    case Qt::Key_PageUp:
        key.kind = Kind::PageUp;
        break;
    case Qt::Key_PageDown:
        key.kind = Kind::PageDown;
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        key.kind = Kind::Passthrough;
        break;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        key.kind = Kind::ModifierOnly;
        break;
    default:
        key.kind = Kind::Character;
        break;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    key.control = modifiers.testFlag(Qt::ControlModifier);
    key.alternate = modifiers.testFlag(Qt::AltModifier) || modifiers.testFlag(Qt::MetaModifier);
    key.characters = event.text();
    if (code >= Qt::Key_A && code <= Qt::Key_Z)
        key.charactersIgnoringModifiers = QChar(u'a' + (code - Qt::Key_A));
    else if (code >= Qt::Key_Space && code <= Qt::Key_AsciiTilde)
        key.charactersIgnoringModifiers = QChar(static_cast<char16_t>(code));
    else
        key.charactersIgnoringModifiers = key.characters;
    // With Control held the text is a control character; the chord is what counts.
    if (key.control)
        key.characters = key.charactersIgnoringModifiers;
    return key;
}

VimKeyEvent VimKeyEvent::typed(const QString &characters)
{
    VimKeyEvent key;
    key.characters = characters;
    key.charactersIgnoringModifiers = characters.toLower();
    return key;
}

VimKeyEvent VimKeyEvent::controlChord(QChar letter)
{
    VimKeyEvent key = typed(QString(letter));
    key.control = true;
    return key;
}

VimKeyEvent VimKeyEvent::ofKind(Kind kind)
{
    VimKeyEvent key;
    key.kind = kind;
    return key;
}

// MARK: - Modes and configuration

void VimInputController::setMode(VimEditorMode mode)
{
    m_mode = mode;
    if (onModeChange)
        onModeChange(m_mode, m_isEnabled);
}

void VimInputController::cancelPendingCommand()
{
    m_isWaitingForSecondG = false;
    m_isWaitingForReplacement = false;
    m_pendingOperator.reset();
    m_pendingCharacterSearch.reset();
    m_commandCount.reset();
    m_operatorMotionCount.reset();
    m_replacementCount = 1;
}

void VimInputController::clearVisualSelectionState()
{
    m_visualAnchor.reset();
    m_visualHead.reset();
}

bool VimInputController::isVisualMode() const
{
    return m_mode == VimEditorMode::Visual || m_mode == VimEditorMode::VisualLine;
}

void VimInputController::configure(bool isEnabled, bool isEditable, bool autoIndentOnNewline)
{
    m_isEditable = isEditable;
    m_autoIndentOnNewline = autoIndentOnNewline;
    if (isEnabled != m_isEnabled) {
        m_isEnabled = isEnabled;
        cancelPendingCommand();
        clearVisualSelectionState();
        setMode(isEnabled ? VimEditorMode::Normal : VimEditorMode::Insert);
        return;
    }
    if (m_isEnabled && !m_isEditable && m_mode == VimEditorMode::Insert) {
        setMode(VimEditorMode::Normal);
        return;
    }
    if (onModeChange)
        onModeChange(m_mode, m_isEnabled);
}

bool VimInputController::wantsKeyBeforeShortcuts(const VimKeyEvent &event) const
{
    if (!m_isEnabled)
        return false;
    if (event.kind == VimKeyEvent::Kind::Escape)
        return true;
    if (m_mode == VimEditorMode::Insert || event.kind != VimKeyEvent::Kind::Character)
        return false;
    if (event.control) {
        static const QStringList chords{u"r"_qs, u"f"_qs, u"b"_qs, u"d"_qs, u"u"_qs};
        return !event.alternate && chords.contains(event.charactersIgnoringModifiers.toLower());
    }
    return !event.alternate;
}

bool VimInputController::isEditable(const VimTextBuffer &buffer) const
{
    return m_isEditable && buffer.isEditable();
}

bool VimInputController::handleKeyDown(const VimKeyEvent &event, VimTextBuffer &buffer)
{
    if (!m_isEnabled)
        return false;
    // A modifier pressed alone is no command and must not cancel one ("d" then Shift "$").
    if (event.kind == VimKeyEvent::Kind::ModifierOnly)
        return false;

    if (event.kind == VimKeyEvent::Kind::Escape) {
        cancelPendingCommand();
        if (m_mode == VimEditorMode::Insert) {
            moveCaretOntoPreviousCharacter(buffer);
            setMode(VimEditorMode::Normal);
        } else if (isVisualMode()) {
            leaveVisualMode(buffer);
        }
        return true;
    }
    if (m_mode == VimEditorMode::Insert)
        return false;

    if (event.control) {
        cancelPendingCommand();
        if (!event.alternate) {
            const QString chord = event.charactersIgnoringModifiers.toLower();
            if (chord == u"r") {
                if (m_mode == VimEditorMode::Normal)
                    redo(buffer);
                return true;
            }
            if (chord == u"f") {
                moveByPage(true, buffer);
                return true;
            }
            if (chord == u"b") {
                moveByPage(false, buffer);
                return true;
            }
            if (chord == u"d") {
                moveByHalfPage(true, buffer);
                return true;
            }
            if (chord == u"u") {
                moveByHalfPage(false, buffer);
                return true;
            }
        }
        // Every other Control chord is the editor's or a menu's (copy, paste, save...).
        return false;
    }
    if (event.alternate) {
        cancelPendingCommand();
        return true;
    }
    if (event.kind == VimKeyEvent::Kind::PageUp || event.kind == VimKeyEvent::Kind::PageDown) {
        cancelPendingCommand();
        moveByPage(event.kind == VimKeyEvent::Kind::PageDown, buffer);
        return true;
    }
    if (event.kind == VimKeyEvent::Kind::Passthrough) {
        cancelPendingCommand();
        return false;
    }

    const QString &characters = event.characters;
    if (characters.isEmpty()) {
        cancelPendingCommand();
        return true;
    }
    if (m_isWaitingForReplacement) {
        const int count = m_replacementCount;
        cancelPendingCommand();
        if (isVisualMode())
            replaceVisualSelection(characters, buffer);
        else
            replaceCharacters(count, characters, buffer);
        return true;
    }
    if (m_pendingCharacterSearch) {
        PendingCharacterSearch pending = *m_pendingCharacterSearch;
        m_pendingCharacterSearch.reset();
        pending.search.target = characters.left(QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, characters)
                                                    .toNextBoundary());
        performCharacterSearch(pending.search, pending.count, pending.operation, buffer);
        return true;
    }
    if (m_isWaitingForSecondG) {
        const int n = m_commandCount.value_or(1);
        cancelPendingCommand();
        if (characters == u"g")
            moveToLine(std::max(1, n), buffer);
        return true;
    }
    if (characters.size() == 1 && characters.at(0) >= u'0' && characters.at(0) <= u'9') {
        const int digit = characters.at(0).unicode() - u'0';
        auto appending = [digit](std::optional<int> old) {
            return std::min(kMaximumCount, old.value_or(0) * 10 + digit);
        };
        if (m_pendingOperator) {
            if (digit > 0 || m_operatorMotionCount) {
                m_operatorMotionCount = appending(m_operatorMotionCount);
                return true;
            }
        } else if (digit > 0 || m_commandCount) {
            m_commandCount = appending(m_commandCount);
            return true;
        }
    }
    if (m_pendingOperator)
        runOperatorKey(characters, buffer);
    else if (runCommand(characters, buffer)) {
        m_commandCount.reset();
        m_operatorMotionCount.reset();
    }
    return true;
}

void VimInputController::runOperatorKey(const QString &key, VimTextBuffer &buffer)
{
    const PendingOperator operation = *m_pendingOperator;
    const int a = m_commandCount.value_or(1);
    const int b = m_operatorMotionCount.value_or(1);
    const int n = (a <= 0 || b <= 0) ? 1 : static_cast<int>(std::min<qint64>(kMaximumCount, qint64(a) * b));
    m_pendingOperator.reset();
    m_commandCount.reset();
    m_operatorMotionCount.reset();

    using Kind = CharacterSearch::Kind;
    const std::optional<Kind> searchKind = key == u"f"   ? std::optional(Kind::ForwardOn)
                                           : key == u"F" ? std::optional(Kind::BackwardOn)
                                           : key == u"t" ? std::optional(Kind::ForwardTill)
                                           : key == u"T" ? std::optional(Kind::BackwardTill)
                                                         : std::nullopt;
    if (searchKind) {
        m_pendingCharacterSearch = PendingCharacterSearch{{*searchKind, {}}, n, operation};
        return;
    }
    if ((key == u";" || key == u",") && m_lastCharacterSearch) {
        CharacterSearch search = *m_lastCharacterSearch;
        if (key == u",") {
            switch (search.kind) {
            case Kind::ForwardOn: search.kind = Kind::BackwardOn; break;
            case Kind::BackwardOn: search.kind = Kind::ForwardOn; break;
            case Kind::ForwardTill: search.kind = Kind::BackwardTill; break;
            case Kind::BackwardTill: search.kind = Kind::ForwardTill; break;
            }
        }
        performCharacterSearch(search, n, operation, buffer);
        return;
    }
    if (key == u";" || key == u",")
        return;
    apply(operation, key, n, buffer);
}

// Answers whether the counts are to be cleared after the command.
bool VimInputController::runCommand(const QString &key, VimTextBuffer &buffer)
{
    const int n = std::max(1, m_commandCount.value_or(1));
    const bool normal = m_mode == VimEditorMode::Normal;
    const bool visual = isVisualMode();
    using Kind = CharacterSearch::Kind;

    if (key == u"h") {
        moveHorizontally(-n, buffer);
    } else if (key == u"l") {
        moveHorizontally(n, buffer);
    } else if (key == u"j") {
        moveVertically(n, buffer);
    } else if (key == u"k") {
        moveVertically(-n, buffer);
    } else if (key == u"w") {
        moveToNextWordStart(n, buffer);
    } else if (key == u"b") {
        performRepeatedMovement(n, buffer, [&buffer] { buffer.moveWordBackward(); });
    } else if (key == u"e") {
        moveToWordEnd(n, buffer);
    } else if (key == u"f" || key == u"F" || key == u"t" || key == u"T") {
        const Kind kind = key == u"f" ? Kind::ForwardOn
                          : key == u"F" ? Kind::BackwardOn
                          : key == u"t" ? Kind::ForwardTill
                                        : Kind::BackwardTill;
        m_pendingCharacterSearch = PendingCharacterSearch{{kind, {}}, n, std::nullopt};
    } else if (key == u";" || key == u",") {
        if (m_lastCharacterSearch) {
            CharacterSearch search = *m_lastCharacterSearch;
            if (key == u",") {
                switch (search.kind) {
                case Kind::ForwardOn: search.kind = Kind::BackwardOn; break;
                case Kind::BackwardOn: search.kind = Kind::ForwardOn; break;
                case Kind::ForwardTill: search.kind = Kind::BackwardTill; break;
                case Kind::BackwardTill: search.kind = Kind::ForwardTill; break;
                }
            }
            performCharacterSearch(search, n, std::nullopt, buffer);
        }
    } else if (key == u"0") {
        moveToLineStart(buffer);
    } else if (key == u"^") {
        moveToFirstNonWhitespaceCharacter(buffer);
    } else if (key == u"$") {
        moveToLineEnd(buffer);
    } else if (key == u"g") {
        m_isWaitingForSecondG = true;
        return false;
    } else if (key == u"G") {
        if (m_commandCount)
            moveToLine(n, buffer);
        else
            moveToLastLine(buffer);
    } else if (key == u"u" && normal) {
        undo(n, buffer);
    } else if (key == u"r") {
        m_isWaitingForReplacement = true;
        m_replacementCount = n;
    } else if (key == u"D" && normal) {
        apply(PendingOperator::Delete, u"$"_qs, n, buffer);
    } else if (key == u"C" && normal) {
        apply(PendingOperator::Change, u"$"_qs, n, buffer);
    } else if (key == u"s" && normal) {
        substituteCharacters(n, buffer);
    } else if (key == u"S" && normal) {
        changeCurrentLine(n, buffer);
    } else if (key == u"X" && normal) {
        deletePreviousCharacters(n, buffer);
    } else if (key == u"J" && normal) {
        joinLines(n, buffer);
    } else if (key == u"o" && normal) {
        openLineBelow(buffer);
    } else if (key == u"O" && normal) {
        openLineAbove(buffer);
    } else if (key == u"v") {
        if (m_mode == VimEditorMode::Visual) {
            leaveVisualMode(buffer);
        } else if (m_mode == VimEditorMode::VisualLine) {
            setMode(VimEditorMode::Visual);
            updateVisualSelection(buffer);
        } else {
            enterVisualMode(VimEditorMode::Visual, buffer);
        }
    } else if (key == u"V") {
        if (m_mode == VimEditorMode::VisualLine) {
            leaveVisualMode(buffer);
        } else if (m_mode == VimEditorMode::Visual) {
            setMode(VimEditorMode::VisualLine);
            updateVisualSelection(buffer);
        } else {
            enterVisualMode(VimEditorMode::VisualLine, buffer);
        }
    } else if (key == u"y" && visual) {
        yankVisualSelection(buffer);
    } else if ((key == u"d" || key == u"D" || key == u"x" || key == u"X") && visual) {
        deleteVisualSelection(buffer);
    } else if ((key == u"c" || key == u"C" || key == u"s" || key == u"S") && visual) {
        changeVisualSelection(buffer);
    } else if (key == u"J" && visual) {
        joinVisualSelection(buffer);
    } else if (key == u"d" && normal) {
        m_pendingOperator = PendingOperator::Delete;
        return false;
    } else if (key == u"y" && normal) {
        m_pendingOperator = PendingOperator::Yank;
        return false;
    } else if (key == u"c" && normal) {
        m_pendingOperator = PendingOperator::Change;
        return false;
    } else if ((key == u"p" || key == u"P") && visual) {
        pasteOverVisualSelection(key == u"P", n, buffer);
    } else if (key == u"p" && normal) {
        paste(true, n, buffer);
    } else if (key == u"P" && normal) {
        paste(false, n, buffer);
    } else if (key == u"x" && normal) {
        deleteCharacters(n, buffer);
    } else if (key == u"i" && normal) {
        enterInsertMode(buffer);
    } else if (key == u"a" && normal) {
        moveAfterCurrentCharacter(buffer);
        enterInsertMode(buffer);
    } else if (key == u"I" && normal) {
        moveToFirstNonWhitespaceCharacter(buffer);
        enterInsertMode(buffer);
    } else if (key == u"A" && normal) {
        moveToLineInsertionEnd(buffer);
        enterInsertMode(buffer);
    }
    return true;
}

// MARK: - Visual selections and the caret

void VimInputController::enterVisualMode(VimEditorMode mode, VimTextBuffer &buffer)
{
    const qsizetype location = characterLocation(buffer);
    m_visualAnchor = location;
    m_visualHead = location;
    setMode(mode);
    updateVisualSelection(buffer);
}

void VimInputController::updateVisualSelection(VimTextBuffer &buffer)
{
    if (!m_visualAnchor || !m_visualHead)
        return;
    const TextSnapshot text = buffer.text();
    const qsizetype length = text.length();
    if (length == 0) {
        buffer.setSelectedRange({0, 0});
        return;
    }
    const qsizetype anchor = std::min(*m_visualAnchor, length - 1);
    const qsizetype head = std::min(*m_visualHead, length - 1);
    TextRange selection;
    if (m_mode == VimEditorMode::VisualLine) {
        const LineBounds a = lineBounds(anchor, text);
        const LineBounds h = lineBounds(head, text);
        const qsizetype start = std::min(a.start, h.start);
        selection = {start, std::max(a.end, h.end) - start};
    } else {
        const qsizetype low = std::min(anchor, head);
        selection = {low, std::max(anchor, head) - low + 1};
    }
    buffer.setSelectedRange(selection);
    buffer.scrollRangeToVisible({head, 1});
}

void VimInputController::leaveVisualMode(VimTextBuffer &buffer)
{
    const qsizetype target = m_visualHead.value_or(buffer.selectedRange().location);
    clearVisualSelectionState();
    setMode(VimEditorMode::Normal);
    setCaret(target, buffer);
}

qsizetype VimInputController::currentLocation(const VimTextBuffer &buffer) const
{
    if (isVisualMode() && m_visualHead)
        return *m_visualHead;
    return buffer.selectedRange().location;
}

qsizetype VimInputController::characterLocation(const VimTextBuffer &buffer) const
{
    const qsizetype length = buffer.text().length();
    if (length == 0)
        return 0;
    return std::clamp<qsizetype>(buffer.selectedRange().location, 0, length - 1);
}

void VimInputController::setCaret(qsizetype location, VimTextBuffer &buffer)
{
    location = std::max<qsizetype>(0, location);
    const qsizetype length = buffer.text().length();
    if (isVisualMode()) {
        m_visualHead = length == 0 ? 0 : std::min(location, length - 1);
        updateVisualSelection(buffer);
        return;
    }
    location = std::min(location, length);
    buffer.setSelectedRange({location, 0});
    buffer.scrollRangeToVisible({location, 0});
}

void VimInputController::storeText(const QString &text, VimRegister::Kind kind, bool writeClipboard,
                                   VimTextBuffer &buffer)
{
    m_register = VimRegister{text, kind};
    if (writeClipboard)
        buffer.setClipboardText(text);
}

std::optional<VimInputController::VimRegister> VimInputController::currentRegister(const VimTextBuffer &buffer) const
{
    if (m_register)
        return m_register;
    const QString clipboard = buffer.clipboardText();
    if (clipboard.isEmpty())
        return std::nullopt;
    return VimRegister{clipboard, VimRegister::Kind::Character};
}

// MARK: - Text operations

VimInputController::LineBounds VimInputController::lineBounds(qsizetype location, const TextSnapshot &text)
{
    const qsizetype length = text.length();
    if (length == 0)
        return {};
    qsizetype at = std::clamp<qsizetype>(location, 0, length);
    // Inside a "\r\n" pair the line is the one the pair ends.
    if (at > 0 && at < length && text.at(at) == u'\n' && text.at(at - 1) == u'\r')
        --at;
    LineBounds bounds;
    bounds.start = at;
    while (bounds.start > 0 && !isLineTerminator(text.at(bounds.start - 1)))
        --bounds.start;
    bounds.contentsEnd = at;
    text.forEachChunk(at, length, [&](QStringView chunk, qsizetype start) {
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            if (isLineTerminator(chunk.at(i))) {
                bounds.contentsEnd = start + i;
                return false;
            }
        }
        bounds.contentsEnd = start + chunk.size();
        return true;
    });
    bounds.end = bounds.contentsEnd;
    if (bounds.end < length) {
        if (text.at(bounds.end) == u'\r' && bounds.end + 1 < length && text.at(bounds.end + 1) == u'\n')
            bounds.end += 2;
        else
            bounds.end += 1;
    }
    return bounds;
}

VimInputController::LineBounds VimInputController::lineBounds(int movingDown, LineBounds from,
                                                              const TextSnapshot &text)
{
    LineBounds bounds = from;
    for (int i = 0; i < movingDown; ++i) {
        if (bounds.contentsEnd >= bounds.end)
            break;
        const LineBounds next = lineBounds(bounds.end, text);
        if (next.start <= bounds.start)
            break;
        bounds = next;
    }
    return bounds;
}

QString VimInputController::leadingIndent(LineBounds bounds, const TextSnapshot &text)
{
    qsizetype end = bounds.start;
    while (end < bounds.contentsEnd && isBlank(text.at(end)))
        ++end;
    return text.mid(bounds.start, end - bounds.start);
}

qsizetype VimInputController::firstNonWhitespaceOffset(LineBounds bounds, const TextSnapshot &text)
{
    qsizetype at = bounds.start;
    while (at < bounds.contentsEnd && isBlank(text.at(at)))
        ++at;
    return at;
}

qsizetype VimInputController::composedCharacterEnd(qsizetype location, const TextSnapshot &text)
{
    const qsizetype length = text.length();
    location = std::max<qsizetype>(0, location);
    if (location >= length)
        return length;
    // Clusters are short: look at a window around the location, wider if one fills it.
    for (qsizetype reach = 64; ; reach *= 16) {
        const qsizetype from = std::max<qsizetype>(0, location - 32);
        const qsizetype to = std::min(length, location + reach);
        const QString window = text.mid(from, to - from);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
        finder.setPosition(location - from);
        const qsizetype next = finder.toNextBoundary();
        if (next > 0 && (from + next < to || to == length))
            return from + next;
        if (to == length)
            return length;
    }
}

qsizetype VimInputController::composedCharacterStart(qsizetype location, const TextSnapshot &text)
{
    location = std::clamp<qsizetype>(location, 0, text.length());
    if (location == 0)
        return 0;
    const qsizetype from = std::max<qsizetype>(0, location - 256);
    const QString window = text.mid(from, location - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(window.size());
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? location - 1 : from + previous;
}

TextRange VimInputController::forwardCharacterRange(qsizetype from, int count, qsizetype limit,
                                                    const TextSnapshot &text)
{
    qsizetype at = from;
    for (int i = 0; i < count && at < limit; ++i) {
        const qsizetype next = std::min(limit, composedCharacterEnd(at, text));
        if (next <= at)
            break;
        at = next;
    }
    return {from, at - from};
}

int VimInputController::composedCharacterCount(TextRange range, const TextSnapshot &text)
{
    int count = 0;
    for (qsizetype at = range.location; at < range.end(); ++count) {
        const qsizetype next = composedCharacterEnd(at, text);
        if (next <= at)
            break;
        at = next;
    }
    return count;
}

VimInputController::WordClass VimInputController::wordClass(qsizetype location, const TextSnapshot &text)
{
    if (location < 0 || location >= text.length())
        return WordClass::Whitespace;
    const QString unit = text.mid(location, 2);
    const char32_t scalar = scalarAt(unit, 0);
    if (isWhitespaceOrNewline(scalar))
        return WordClass::Whitespace;
    if (scalar == U'_' || QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar))
        return WordClass::Word;
    return WordClass::Symbol;
}

qsizetype VimInputController::nextWordStartOnce(qsizetype from, const TextSnapshot &text)
{
    const qsizetype length = text.length();
    if (from >= length)
        return length;
    qsizetype at = std::max<qsizetype>(0, from);
    const WordClass start = wordClass(at, text);
    if (start != WordClass::Whitespace) {
        while (at < length && wordClass(at, text) == start)
            at = composedCharacterEnd(at, text);
    }
    while (at < length && wordClass(at, text) == WordClass::Whitespace)
        at = composedCharacterEnd(at, text);
    return at;
}

qsizetype VimInputController::nextWordStart(qsizetype from, int count, const TextSnapshot &text)
{
    qsizetype at = from;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = nextWordStartOnce(at, text);
        if (next == at)
            break;
        at = next;
    }
    return at;
}

qsizetype VimInputController::wordEndOnce(qsizetype from, const TextSnapshot &text)
{
    const qsizetype length = text.length();
    if (length == 0)
        return 0;
    qsizetype at = std::clamp<qsizetype>(from, 0, length - 1);
    while (at < length && wordClass(at, text) == WordClass::Whitespace)
        at = composedCharacterEnd(at, text);
    if (at >= length)
        return length - 1;
    const WordClass word = wordClass(at, text);
    for (;;) {
        const qsizetype next = composedCharacterEnd(at, text);
        if (next >= length || wordClass(next, text) != word)
            return at;
        at = next;
    }
}

qsizetype VimInputController::wordEnd(qsizetype from, int count, const TextSnapshot &text)
{
    const qsizetype length = text.length();
    if (length == 0)
        return 0;
    const qsizetype start = std::clamp<qsizetype>(from, 0, length - 1);
    if (count <= 0)
        return start;
    qsizetype at = wordEndOnce(start, text);
    for (int i = 1; i < count; ++i) {
        const qsizetype advanced = std::min(length - 1, composedCharacterEnd(at, text));
        if (advanced <= at)
            break;
        const qsizetype next = wordEndOnce(advanced, text);
        if (next <= at)
            break;
        at = next;
    }
    return at;
}

std::optional<qsizetype> VimInputController::characterSearchDestination(const CharacterSearch &search,
                                                                        qsizetype location, int count,
                                                                        const TextSnapshot &text)
{
    if (search.target.isEmpty())
        return std::nullopt;
    using Kind = CharacterSearch::Kind;
    const LineBounds line = lineBounds(location, text);
    const QString content = text.mid(line.start, line.contentsEnd - line.start);
    const qsizetype local = std::clamp<qsizetype>(location, line.start, line.contentsEnd) - line.start;
    qsizetype match = -1;
    if (search.kind == Kind::ForwardOn || search.kind == Kind::ForwardTill) {
        qsizetype begin = composedCharacterEnd(location, text) - line.start;
        for (int i = 0; i < count; ++i) {
            if (begin > content.size())
                return std::nullopt;
            match = content.indexOf(search.target, begin);
            if (match < 0)
                return std::nullopt;
            begin = match + search.target.size();
        }
    } else {
        qsizetype end = std::min<qsizetype>(content.size(), local);
        for (int i = 0; i < count; ++i) {
            if (end <= 0)
                return std::nullopt;
            // A copy, not a view: QStringView::lastIndexOf of a string looks past the view's end.
            match = content.left(end).lastIndexOf(search.target);
            if (match < 0)
                return std::nullopt;
            end = match;
        }
    }
    switch (search.kind) {
    case Kind::ForwardOn:
    case Kind::BackwardOn:
        return line.start + match;
    case Kind::ForwardTill:
        return match == 0 ? line.start : composedCharacterStart(line.start + match, text);
    case Kind::BackwardTill:
        return std::min(line.contentsEnd, line.start + match + search.target.size());
    }
    return std::nullopt;
}

int VimInputController::safePasteRepeatCount(const QString &text, int requested)
{
    const qsizetype length = text.size();
    const qsizetype cap = length <= kMaximumPasteLength ? kMaximumPasteLength / std::max<qsizetype>(length, 1) : 1;
    return static_cast<int>(std::min<qsizetype>(cap, requested));
}

QString VimInputController::removingTrailingLineBreak(const QString &text)
{
    if (text.endsWith(u"\r\n"))
        return text.chopped(2);
    if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        return text.chopped(1);
    return text;
}

// MARK: - Motions

void VimInputController::moveHorizontally(qsizetype delta, VimTextBuffer &buffer)
{
    const TextSnapshot text = buffer.text();
    const qsizetype caret = currentLocation(buffer);
    const LineBounds line = lineBounds(caret, text);
    const qsizetype target = std::clamp(caret + delta, line.start, std::max(line.start, line.contentsEnd - 1));
    setCaret(target, buffer);
}

void VimInputController::moveVertically(int delta, VimTextBuffer &buffer)
{
    if (delta == 0)
        return;
    const TextSnapshot text = buffer.text();
    const qsizetype caret = currentLocation(buffer);
    const LineBounds line = lineBounds(caret, text);
    const qsizetype column = caret - line.start;
    LineBounds target = line;
    if (delta > 0) {
        target = lineBounds(delta, line, text);
    } else {
        for (int i = 0; i < -delta && target.start > 0; ++i)
            target = lineBounds(target.start - 1, text);
    }
    setCaret(std::min(std::max(target.start, target.contentsEnd - 1), target.start + column), buffer);
}

void VimInputController::moveToNextWordStart(int count, VimTextBuffer &buffer)
{
    const TextSnapshot text = buffer.text();
    if (text.isEmpty())
        return;
    setCaret(std::clamp<qsizetype>(nextWordStart(currentLocation(buffer), count, text), 0, text.length() - 1), buffer);
}

void VimInputController::moveToWordEnd(int count, VimTextBuffer &buffer)
{
    const TextSnapshot text = buffer.text();
    if (text.isEmpty())
        return;
    setCaret(wordEnd(currentLocation(buffer), count, text), buffer);
}

void VimInputController::moveToLineStart(VimTextBuffer &buffer)
{
    setCaret(lineBounds(currentLocation(buffer), buffer.text()).start, buffer);
}

void VimInputController::moveToFirstNonWhitespaceCharacter(VimTextBuffer &buffer)
{
    const TextSnapshot text = buffer.text();
    setCaret(firstNonWhitespaceOffset(lineBounds(currentLocation(buffer), text), text), buffer);
}

void VimInputController::moveToLineEnd(VimTextBuffer &buffer)
{
    const LineBounds line = lineBounds(currentLocation(buffer), buffer.text());
    setCaret(std::max(line.start, line.contentsEnd - 1), buffer);
}

void VimInputController::moveToLine(int number, VimTextBuffer &buffer)
{
    const TextSnapshot text = buffer.text();
    LineBounds line = lineBounds(0, text);
    if (number > 1)
        line = lineBounds(number - 1, line, text);
    setCaret(firstNonWhitespaceOffset(line, text), buffer);
}

void VimInputController::moveToLastLine(VimTextBuffer &buffer)
{
    const TextSnapshot text = buffer.text();
    setCaret(firstNonWhitespaceOffset(lineBounds(text.length(), text), text), buffer);
}

void VimInputController::moveAfterCurrentCharacter(VimTextBuffer &buffer)
{
    const qsizetype caret = currentLocation(buffer);
    setCaret(std::min(lineBounds(caret, buffer.text()).contentsEnd, caret + 1), buffer);
}

void VimInputController::moveToLineInsertionEnd(VimTextBuffer &buffer)
{
    setCaret(lineBounds(currentLocation(buffer), buffer.text()).contentsEnd, buffer);
}

void VimInputController::moveToValidNormalLocation(qsizetype location, VimTextBuffer &buffer)
{
    const TextSnapshot text = buffer.text();
    if (text.isEmpty()) {
        setCaret(0, buffer);
        return;
    }
    location = std::clamp<qsizetype>(location, 0, text.length());
    const LineBounds line = lineBounds(location, text);
    setCaret(std::min(location, std::max(line.start, line.contentsEnd - 1)), buffer);
}

void VimInputController::moveCaretOntoPreviousCharacter(VimTextBuffer &buffer)
{
    const TextRange selection = buffer.selectedRange();
    if (selection.length > 0) {
        setCaret(selection.location, buffer);
        return;
    }
    const LineBounds line = lineBounds(selection.location, buffer.text());
    if (selection.location > line.start)
        setCaret(selection.location - 1, buffer);
}

void VimInputController::performRepeatedMovement(int count, VimTextBuffer &buffer, const std::function<void()> &action)
{
    const bool visual = isVisualMode();
    if (visual)
        buffer.setSelectedRange({currentLocation(buffer), 0});
    for (int i = 0; i < count; ++i) {
        const TextRange before = buffer.selectedRange();
        action();
        if (buffer.selectedRange() == before)
            break;
    }
    if (visual)
        setCaret(buffer.selectedRange().location, buffer);
}

void VimInputController::moveByPage(bool down, VimTextBuffer &buffer)
{
    const int lines = buffer.visibleLineCount();
    performRepeatedMovement(lines, buffer, [&buffer, down] { down ? buffer.moveLineDown() : buffer.moveLineUp(); });
}

void VimInputController::moveByHalfPage(bool down, VimTextBuffer &buffer)
{
    const int lines = std::max(1, buffer.visibleLineCount() / 2);
    performRepeatedMovement(lines, buffer, [&buffer, down] { down ? buffer.moveLineDown() : buffer.moveLineUp(); });
}

// MARK: - Character search and operators

void VimInputController::performCharacterSearch(CharacterSearch search, int count,
                                                std::optional<PendingOperator> operation, VimTextBuffer &buffer)
{
    if (search.target.isEmpty())
        return;
    m_lastCharacterSearch = search;
    const TextSnapshot text = buffer.text();
    const qsizetype caret = currentLocation(buffer);
    const std::optional<qsizetype> destination = characterSearchDestination(search, caret, count, text);
    if (!destination)
        return;
    if (!operation) {
        setCaret(*destination, buffer);
        return;
    }
    if (*destination == caret)
        return;
    const qsizetype start = std::min(caret, *destination);
    const TextRange range{start, composedCharacterEnd(std::max(caret, *destination), text) - start};
    storeText(text.mid(range.location, range.length), VimRegister::Kind::Character,
              *operation == PendingOperator::Yank, buffer);
    if (*operation == PendingOperator::Yank || !isEditable(buffer))
        return;
    buffer.insertText(QString(), range);
    if (*operation == PendingOperator::Delete) {
        moveToValidNormalLocation(range.location, buffer);
    } else {
        setCaret(std::min(buffer.text().length(), range.location), buffer);
        enterInsertMode(buffer);
    }
}

std::optional<TextRange> VimInputController::operatorRange(const QString &motion, PendingOperator operation, int count,
                                                           const VimTextBuffer &buffer) const
{
    const TextSnapshot text = buffer.text();
    const qsizetype p = std::min(text.length(), currentLocation(buffer));
    const LineBounds line = lineBounds(p, text);
    if (motion == u"w" && operation != PendingOperator::Change)
        return TextRange{p, std::max<qsizetype>(0, nextWordStart(p, count, text) - p)};
    if (motion == u"w" || motion == u"e") {
        const qsizetype end = composedCharacterEnd(wordEnd(p, count, text), text);
        return TextRange{p, std::max<qsizetype>(0, end - p)};
    }
    if (motion == u"$")
        return TextRange{p, std::max<qsizetype>(0, lineBounds(count - 1, line, text).contentsEnd - p)};
    if (motion == u"0")
        return TextRange{line.start, p - line.start};
    if (motion == u"^") {
        const qsizetype first = firstNonWhitespaceOffset(line, text);
        return TextRange{std::min(first, p), std::abs(p - first)};
    }
    return std::nullopt;
}

void VimInputController::apply(PendingOperator operation, const QString &motion, int count, VimTextBuffer &buffer)
{
    const QString own = operation == PendingOperator::Delete ? u"d"_qs
                        : operation == PendingOperator::Yank ? u"y"_qs
                                                             : u"c"_qs;
    if (motion == own) {
        switch (operation) {
        case PendingOperator::Delete: deleteCurrentLine(count, buffer); break;
        case PendingOperator::Yank: yankCurrentLine(count, buffer); break;
        case PendingOperator::Change: changeCurrentLine(count, buffer); break;
        }
        return;
    }
    const std::optional<TextRange> range = operatorRange(motion, operation, count, buffer);
    if (!range)
        return;
    if (range->isEmpty()) {
        if (operation == PendingOperator::Change)
            enterInsertMode(buffer);
        return;
    }
    const TextSnapshot text = buffer.text();
    storeText(text.mid(range->location, range->length), VimRegister::Kind::Character,
              operation == PendingOperator::Yank, buffer);
    if (operation == PendingOperator::Yank || !isEditable(buffer))
        return;
    buffer.insertText(QString(), *range);
    if (operation == PendingOperator::Delete) {
        moveToValidNormalLocation(range->location, buffer);
    } else {
        setCaret(std::min(buffer.text().length(), range->location), buffer);
        enterInsertMode(buffer);
    }
}

// MARK: - Line commands

void VimInputController::deleteCurrentLine(int count, VimTextBuffer &buffer)
{
    const TextSnapshot text = buffer.text();
    if (!isEditable(buffer) || text.isEmpty())
        return;
    const LineBounds first = lineBounds(currentLocation(buffer), text);
    const LineBounds last = lineBounds(count - 1, first, text);
    storeText(text.mid(first.start, last.end - first.start), VimRegister::Kind::Line, false, buffer);
    TextRange range{first.start, last.end - first.start};
    if (last.contentsEnd == last.end && last.end == text.length() && first.start > 0) {
        // The last line goes with the line break before it.
        const qsizetype start = lineBounds(first.start - 1, text).contentsEnd;
        range = {start, last.end - start};
    }
    buffer.insertText(QString(), range);
    const TextSnapshot after = buffer.text();
    setCaret(firstNonWhitespaceOffset(lineBounds(std::min(after.length(), range.location), after), after), buffer);
}

void VimInputController::yankCurrentLine(int count, VimTextBuffer &buffer)
{
    const TextSnapshot text = buffer.text();
    if (text.isEmpty())
        return;
    const LineBounds first = lineBounds(currentLocation(buffer), text);
    const LineBounds last = lineBounds(count - 1, first, text);
    storeText(text.mid(first.start, last.end - first.start), VimRegister::Kind::Line, true, buffer);
}

void VimInputController::changeCurrentLine(int count, VimTextBuffer &buffer)
{
    if (!isEditable(buffer))
        return;
    const TextSnapshot text = buffer.text();
    const LineBounds first = lineBounds(currentLocation(buffer), text);
    const LineBounds last = lineBounds(count - 1, first, text);
    storeText(text.mid(first.start, last.end - first.start), VimRegister::Kind::Line, false, buffer);
    const QString indent = m_autoIndentOnNewline ? leadingIndent(first, text) : QString();
    const QString replacement = indent + (last.end < text.length() ? u"\n"_qs : QString());
    buffer.insertText(replacement, {first.start, last.end - first.start});
    const qsizetype caret = first.start + indent.size();
    setMode(VimEditorMode::Insert);
    setCaret(caret, buffer);
}

void VimInputController::openLineBelow(VimTextBuffer &buffer)
{
    if (!isEditable(buffer))
        return;
    const TextSnapshot text = buffer.text();
    const LineBounds line = lineBounds(currentLocation(buffer), text);
    const QString inserted = u"\n"_qs + (m_autoIndentOnNewline ? leadingIndent(line, text) : QString());
    buffer.insertText(inserted, {line.contentsEnd, 0});
    setMode(VimEditorMode::Insert);
    setCaret(line.contentsEnd + inserted.size(), buffer);
}

void VimInputController::openLineAbove(VimTextBuffer &buffer)
{
    if (!isEditable(buffer))
        return;
    const TextSnapshot text = buffer.text();
    const LineBounds line = lineBounds(currentLocation(buffer), text);
    const QString indent = m_autoIndentOnNewline ? leadingIndent(line, text) : QString();
    buffer.insertText(indent + u'\n', {line.start, 0});
    setMode(VimEditorMode::Insert);
    setCaret(line.start + indent.size(), buffer);
}

qsizetype VimInputController::joinLineRange(LineBounds first, LineBounds last, VimTextBuffer &buffer)
{
    const TextSnapshot text = buffer.text();
    QString result = text.mid(first.start, first.contentsEnd - first.start);
    for (LineBounds line = first; line.start != last.start;) {
        line = lineBounds(line.end, text);
        const qsizetype pieceStart = firstNonWhitespaceOffset(line, text);
        const QString piece = text.mid(pieceStart, line.contentsEnd - pieceStart);
        if (!result.isEmpty() && !piece.isEmpty()) {
            qsizetype lastIndex = result.size() - 1;
            if (result.at(lastIndex).isLowSurrogate() && lastIndex > 0)
                --lastIndex;
            if (!isWhitespaceOrNewline(scalarAt(result, lastIndex)))
                result += u' ';
        }
        result += piece;
    }
    buffer.insertText(result, {first.start, last.contentsEnd - first.start});
    const qsizetype newLength = buffer.text().length();
    return std::min(std::max(first.start, newLength - 1), first.contentsEnd);
}

void VimInputController::joinLines(int count, VimTextBuffer &buffer)
{
    if (!isEditable(buffer))
        return;
    const TextSnapshot text = buffer.text();
    const LineBounds first = lineBounds(currentLocation(buffer), text);
    const LineBounds last = lineBounds(std::max(count, 2) - 1, first, text);
    if (last.start == first.start)
        return;
    setCaret(joinLineRange(first, last, buffer), buffer);
}

// MARK: - Character commands

void VimInputController::deleteCharacters(int count, VimTextBuffer &buffer)
{
    if (!isEditable(buffer))
        return;
    const TextSnapshot text = buffer.text();
    const qsizetype caret = currentLocation(buffer);
    const LineBounds line = lineBounds(caret, text);
    if (caret >= line.contentsEnd || caret >= text.length())
        return;
    const TextRange range = forwardCharacterRange(caret, count, line.contentsEnd, text);
    storeText(text.mid(range.location, range.length), VimRegister::Kind::Character, false, buffer);
    buffer.insertText(QString(), range);
    const TextSnapshot after = buffer.text();
    const LineBounds now = lineBounds(std::min(after.length(), caret), after);
    setCaret(std::min(std::max(now.start, now.contentsEnd - 1), caret), buffer);
}

void VimInputController::deletePreviousCharacters(int count, VimTextBuffer &buffer)
{
    if (!isEditable(buffer))
        return;
    const TextSnapshot text = buffer.text();
    const qsizetype caret = currentLocation(buffer);
    const LineBounds line = lineBounds(caret, text);
    if (caret <= line.start || caret > text.length())
        return;
    qsizetype start = caret;
    for (int i = 0; i < count && start > line.start; ++i)
        start = std::max(line.start, composedCharacterStart(start, text));
    storeText(text.mid(start, caret - start), VimRegister::Kind::Character, false, buffer);
    buffer.insertText(QString(), {start, caret - start});
    setCaret(start, buffer);
}

void VimInputController::substituteCharacters(int count, VimTextBuffer &buffer)
{
    if (!isEditable(buffer))
        return;
    deleteCharacters(count, buffer);
    enterInsertMode(buffer);
}

void VimInputController::replaceCharacters(int count, const QString &replacement, VimTextBuffer &buffer)
{
    if (!isEditable(buffer) || replacement.isEmpty())
        return;
    const TextSnapshot text = buffer.text();
    const qsizetype caret = currentLocation(buffer);
    const LineBounds line = lineBounds(caret, text);
    if (caret >= line.contentsEnd || caret >= text.length())
        return;
    const TextRange range = forwardCharacterRange(caret, count, line.contentsEnd, text);
    buffer.insertText(repeated(replacement, composedCharacterCount(range, text)), range);
    setCaret(range.location, buffer);
}

void VimInputController::enterInsertMode(VimTextBuffer &buffer)
{
    if (isEditable(buffer))
        setMode(VimEditorMode::Insert);
}

// MARK: - Paste

void VimInputController::paste(bool after, int count, VimTextBuffer &buffer)
{
    if (!isEditable(buffer))
        return;
    const std::optional<VimRegister> reg = currentRegister(buffer);
    if (!reg)
        return;
    const int copies = safePasteRepeatCount(reg->text, count);
    const TextSnapshot text = buffer.text();
    const qsizetype caret = currentLocation(buffer);
    if (reg->kind == VimRegister::Kind::Line) {
        const QString body = joinedCopies(removingTrailingLineBreak(reg->text), copies);
        qsizetype newLineStart = 0;
        if (text.isEmpty()) {
            buffer.insertText(body, {0, 0});
        } else {
            const LineBounds line = lineBounds(caret, text);
            if (after) {
                buffer.insertText(u'\n' + body, {line.contentsEnd, 0});
                newLineStart = line.contentsEnd + 1;
            } else {
                buffer.insertText(body + u'\n', {line.start, 0});
                newLineStart = line.start;
            }
        }
        const TextSnapshot now = buffer.text();
        setCaret(firstNonWhitespaceOffset(lineBounds(std::min(now.length(), newLineStart), now), now), buffer);
        return;
    }
    const QString body = repeated(reg->text, copies);
    if (body.isEmpty())
        return;
    qsizetype point = std::min(text.length(), caret);
    if (after && !text.isEmpty())
        point = std::min(text.length(), point + 1);
    buffer.insertText(body, {point, 0});
    setCaret(point + body.size() - 1, buffer);
}

void VimInputController::pasteOverVisualSelection(bool preserveRegister, int count, VimTextBuffer &buffer)
{
    if (!isEditable(buffer))
        return;
    const std::optional<VimRegister> reg = currentRegister(buffer);
    if (!reg || reg->text.isEmpty())
        return;
    const TextSnapshot text = buffer.text();
    const TextRange selection = buffer.selectedRange();
    if (selection.isEmpty() || selection.end() > text.length()) {
        leaveVisualMode(buffer);
        return;
    }
    const int copies = safePasteRepeatCount(reg->text, count);
    const QString replaced = text.mid(selection.location, selection.length);
    const bool lineSelection = m_mode == VimEditorMode::VisualLine;
    const bool lineRegister = reg->kind == VimRegister::Kind::Line;
    QString replacement;
    if (lineSelection) {
        replacement = lineRegister ? joinedCopies(removingTrailingLineBreak(reg->text), copies)
                                   : repeated(reg->text, copies);
        if (selection.end() < text.length())
            replacement += u'\n';
    } else if (lineRegister) {
        replacement = u'\n' + joinedCopies(removingTrailingLineBreak(reg->text), copies) + u'\n';
    } else {
        replacement = repeated(reg->text, copies);
    }
    buffer.insertText(replacement, selection);
    clearVisualSelectionState();
    setMode(VimEditorMode::Normal);
    if (lineSelection || lineRegister) {
        const TextSnapshot now = buffer.text();
        setCaret(firstNonWhitespaceOffset(lineBounds(std::min(now.length(), selection.location), now), now), buffer);
    } else {
        setCaret(selection.location + std::max<qsizetype>(0, replacement.size() - 1), buffer);
    }
    if (!preserveRegister)
        storeText(replaced, lineSelection ? VimRegister::Kind::Line : VimRegister::Kind::Character, false, buffer);
}

// MARK: - Visual-selection commands

void VimInputController::yankVisualSelection(VimTextBuffer &buffer)
{
    const TextRange selection = buffer.selectedRange();
    if (!selection.isEmpty()) {
        storeText(buffer.text().mid(selection.location, selection.length),
                  m_mode == VimEditorMode::VisualLine ? VimRegister::Kind::Line : VimRegister::Kind::Character, true,
                  buffer);
    }
    leaveVisualMode(buffer);
}

void VimInputController::deleteVisualSelection(VimTextBuffer &buffer)
{
    if (!isEditable(buffer))
        return;
    const TextRange selection = buffer.selectedRange();
    if (selection.isEmpty()) {
        leaveVisualMode(buffer);
        return;
    }
    storeText(buffer.text().mid(selection.location, selection.length),
              m_mode == VimEditorMode::VisualLine ? VimRegister::Kind::Line : VimRegister::Kind::Character, false,
              buffer);
    buffer.insertText(QString(), selection);
    clearVisualSelectionState();
    setMode(VimEditorMode::Normal);
    setCaret(selection.location, buffer);
}

void VimInputController::changeVisualSelection(VimTextBuffer &buffer)
{
    if (!isEditable(buffer))
        return;
    const TextRange selection = buffer.selectedRange();
    if (selection.isEmpty()) {
        clearVisualSelectionState();
        setMode(VimEditorMode::Insert);
        return;
    }
    const TextSnapshot text = buffer.text();
    const bool lineSelection = m_mode == VimEditorMode::VisualLine;
    storeText(text.mid(selection.location, selection.length),
              lineSelection ? VimRegister::Kind::Line : VimRegister::Kind::Character, false, buffer);
    qsizetype caret = selection.location;
    if (lineSelection) {
        const QString indent = m_autoIndentOnNewline ? leadingIndent(lineBounds(selection.location, text), text)
                                                     : QString();
        buffer.insertText(indent + (selection.end() < text.length() ? u"\n"_qs : QString()), selection);
        caret += indent.size();
    } else {
        buffer.insertText(QString(), selection);
    }
    clearVisualSelectionState();
    setMode(VimEditorMode::Insert);
    setCaret(caret, buffer);
}

void VimInputController::joinVisualSelection(VimTextBuffer &buffer)
{
    if (!isEditable(buffer))
        return;
    const TextRange selection = buffer.selectedRange();
    if (selection.isEmpty())
        return;
    const TextSnapshot text = buffer.text();
    const LineBounds first = lineBounds(selection.location, text);
    LineBounds last = lineBounds(selection.end() - 1, text);
    if (last.start == first.start && first.contentsEnd < first.end)
        last = lineBounds(first.end, text);
    if (last.start == first.start)
        return;
    const qsizetype joinPoint = joinLineRange(first, last, buffer);
    clearVisualSelectionState();
    setMode(VimEditorMode::Normal);
    setCaret(joinPoint, buffer);
}

void VimInputController::replaceVisualSelection(const QString &replacement, VimTextBuffer &buffer)
{
    if (!isEditable(buffer) || replacement.isEmpty())
        return;
    const TextRange selection = buffer.selectedRange();
    if (selection.isEmpty()) {
        leaveVisualMode(buffer);
        return;
    }
    const QString selected = buffer.text().mid(selection.location, selection.length);
    QString result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, selected);
    for (qsizetype start = 0; start < selected.size();) {
        qsizetype end = finder.toNextBoundary();
        if (end <= start)
            end = selected.size();
        const QStringView cluster = QStringView(selected).mid(start, end - start);
        if (cluster == u"\n" || cluster == u"\r" || cluster == u"\r\n")
            result += cluster;
        else
            result += replacement;
        start = end;
    }
    buffer.insertText(result, selection);
    clearVisualSelectionState();
    setMode(VimEditorMode::Normal);
    setCaret(selection.location, buffer);
}

// MARK: - Undo and redo

void VimInputController::undo(int count, VimTextBuffer &buffer)
{
    if (!isEditable(buffer))
        return;
    for (int i = 0; i < count && buffer.canUndo(); ++i)
        buffer.undo();
    collapseRestoredSelection(buffer);
}

void VimInputController::redo(VimTextBuffer &buffer)
{
    if (!isEditable(buffer))
        return;
    if (buffer.canRedo())
        buffer.redo();
    collapseRestoredSelection(buffer);
}

void VimInputController::collapseRestoredSelection(VimTextBuffer &buffer)
{
    const TextRange selection = buffer.selectedRange();
    if (selection.length > 0)
        setCaret(selection.location, buffer);
}
