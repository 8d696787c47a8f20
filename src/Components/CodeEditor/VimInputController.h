#pragma once

#include "Components/CodeEditor/VimTextBuffer.h"

#include <functional>
#include <optional>

class QKeyEvent;

enum class VimEditorMode { Normal, Insert, Visual, VisualLine };

// "NORMAL", "INSERT", "VISUAL", "V-LINE".
[[nodiscard]] QString vimEditorModeRawValue(VimEditorMode mode);

// One key press as the Vim controller sees it. On this desktop the Control key stands for both
// keys of the original design (Command and Control): Vim takes its own Control chords and lets
// every other one through to the editor and the menus.
struct VimKeyEvent
{
    enum class Kind {
        Character,    // a key with text (or none, such as a function key)
        Escape,
        PageUp,
        PageDown,
        Passthrough,  // Home, End and the arrows, which the text view handles
        ModifierOnly, // Shift, Control and the like pressed alone
    };
    Kind kind = Kind::Character;
    QString characters;                 // the text typed, Shift applied
    QString charactersIgnoringModifiers; // the key's own character (lower case for letters)
    bool control = false;
    bool alternate = false;             // Alt or the Super key

    [[nodiscard]] static VimKeyEvent fromKeyEvent(const QKeyEvent &event);
    [[nodiscard]] static VimKeyEvent typed(const QString &characters);
    [[nodiscard]] static VimKeyEvent controlChord(QChar key);
    [[nodiscard]] static VimKeyEvent ofKind(Kind kind);
};

// The modal Vim input mode of the code editor: normal, insert, visual and visual-line modes
// with counts, operators, character searches, visual selections and one register. The text
// view offers it every key first; keys it does not consume reach ordinary editing, so insert
// mode is plain typing. Main thread only; one controller per text view.
//
// Yank and delete fill the register. Only yanks (and the view's own copy) write the system
// clipboard: deleting with x, d or c never wipes what the user copied elsewhere.
class VimInputController final
{
public:
    VimInputController() = default;

    [[nodiscard]] VimEditorMode mode() const { return m_mode; }
    [[nodiscard]] bool isEnabled() const { return m_isEnabled; }

    // Told the mode and the enabled flag after every mode change and every configure().
    std::function<void(VimEditorMode, bool)> onModeChange;

    void configure(bool isEnabled, bool isEditable, bool autoIndentOnNewline);
    // True when the key was consumed.
    bool handleKeyDown(const VimKeyEvent &event, VimTextBuffer &buffer);
    // True when the key must reach the editor even though a shortcut of the window uses it.
    [[nodiscard]] bool wantsKeyBeforeShortcuts(const VimKeyEvent &event) const;

private:
    enum class PendingOperator { Delete, Yank, Change };
    struct CharacterSearch
    {
        enum class Kind { ForwardOn, BackwardOn, ForwardTill, BackwardTill };
        Kind kind = Kind::ForwardOn;
        QString target;
    };
    struct PendingCharacterSearch
    {
        CharacterSearch search;
        int count = 1;
        std::optional<PendingOperator> operation;
    };
    struct VimRegister
    {
        enum class Kind { Character, Line };
        QString text;
        Kind kind = Kind::Character;
    };
    struct LineBounds
    {
        qsizetype start = 0;
        qsizetype end = 0;
        qsizetype contentsEnd = 0;
    };
    enum class WordClass { Whitespace, Word, Symbol };

    // Modes, counts, visual state (the key table's own steps).
    void setMode(VimEditorMode mode);
    void cancelPendingCommand();
    void clearVisualSelectionState();
    [[nodiscard]] bool isVisualMode() const;
    bool runCommand(const QString &key, VimTextBuffer &buffer);
    void runOperatorKey(const QString &key, VimTextBuffer &buffer);
    void enterVisualMode(VimEditorMode mode, VimTextBuffer &buffer);
    void leaveVisualMode(VimTextBuffer &buffer);
    void updateVisualSelection(VimTextBuffer &buffer);
    [[nodiscard]] qsizetype currentLocation(const VimTextBuffer &buffer) const;
    [[nodiscard]] qsizetype characterLocation(const VimTextBuffer &buffer) const;
    void setCaret(qsizetype location, VimTextBuffer &buffer);
    void storeText(const QString &text, VimRegister::Kind kind, bool writeClipboard, VimTextBuffer &buffer);
    [[nodiscard]] std::optional<VimRegister> currentRegister(const VimTextBuffer &buffer) const;
    [[nodiscard]] bool isEditable(const VimTextBuffer &buffer) const;

    // Text operations.
    [[nodiscard]] static LineBounds lineBounds(qsizetype location, const TextSnapshot &text);
    [[nodiscard]] static LineBounds lineBounds(int movingDown, LineBounds from, const TextSnapshot &text);
    [[nodiscard]] static QString leadingIndent(LineBounds bounds, const TextSnapshot &text);
    [[nodiscard]] static qsizetype firstNonWhitespaceOffset(LineBounds bounds, const TextSnapshot &text);
    [[nodiscard]] static qsizetype composedCharacterEnd(qsizetype location, const TextSnapshot &text);
    [[nodiscard]] static qsizetype composedCharacterStart(qsizetype location, const TextSnapshot &text);
    [[nodiscard]] static TextRange forwardCharacterRange(qsizetype from, int count, qsizetype limit,
                                                         const TextSnapshot &text);
    [[nodiscard]] static int composedCharacterCount(TextRange range, const TextSnapshot &text);
    [[nodiscard]] static WordClass wordClass(qsizetype location, const TextSnapshot &text);
    [[nodiscard]] static qsizetype nextWordStartOnce(qsizetype from, const TextSnapshot &text);
    [[nodiscard]] static qsizetype nextWordStart(qsizetype from, int count, const TextSnapshot &text);
    [[nodiscard]] static qsizetype wordEndOnce(qsizetype from, const TextSnapshot &text);
    [[nodiscard]] static qsizetype wordEnd(qsizetype from, int count, const TextSnapshot &text);
    [[nodiscard]] static std::optional<qsizetype> characterSearchDestination(const CharacterSearch &search,
                                                                             qsizetype location, int count,
                                                                             const TextSnapshot &text);
    [[nodiscard]] static int safePasteRepeatCount(const QString &text, int requested);
    [[nodiscard]] static QString removingTrailingLineBreak(const QString &text);

    // Motions.
    void moveHorizontally(qsizetype delta, VimTextBuffer &buffer);
    void moveVertically(int delta, VimTextBuffer &buffer);
    void moveToNextWordStart(int count, VimTextBuffer &buffer);
    void moveToWordEnd(int count, VimTextBuffer &buffer);
    void moveToLineStart(VimTextBuffer &buffer);
    void moveToFirstNonWhitespaceCharacter(VimTextBuffer &buffer);
    void moveToLineEnd(VimTextBuffer &buffer);
    void moveToLine(int number, VimTextBuffer &buffer);
    void moveToLastLine(VimTextBuffer &buffer);
    void moveAfterCurrentCharacter(VimTextBuffer &buffer);
    void moveToLineInsertionEnd(VimTextBuffer &buffer);
    void moveToValidNormalLocation(qsizetype location, VimTextBuffer &buffer);
    void moveCaretOntoPreviousCharacter(VimTextBuffer &buffer);
    void performRepeatedMovement(int count, VimTextBuffer &buffer, const std::function<void()> &action);
    void moveByPage(bool down, VimTextBuffer &buffer);
    void moveByHalfPage(bool down, VimTextBuffer &buffer);

    // Searches, operators and edits.
    void performCharacterSearch(CharacterSearch search, int count, std::optional<PendingOperator> operation,
                                VimTextBuffer &buffer);
    [[nodiscard]] std::optional<TextRange> operatorRange(const QString &motion, PendingOperator operation, int count,
                                                         const VimTextBuffer &buffer) const;
    void apply(PendingOperator operation, const QString &motion, int count, VimTextBuffer &buffer);
    void deleteCurrentLine(int count, VimTextBuffer &buffer);
    void yankCurrentLine(int count, VimTextBuffer &buffer);
    void changeCurrentLine(int count, VimTextBuffer &buffer);
    void openLineBelow(VimTextBuffer &buffer);
    void openLineAbove(VimTextBuffer &buffer);
    void joinLines(int count, VimTextBuffer &buffer);
    // Joins FIRST through LAST; answers the join point.
    qsizetype joinLineRange(LineBounds first, LineBounds last, VimTextBuffer &buffer);
    void deleteCharacters(int count, VimTextBuffer &buffer);
    void deletePreviousCharacters(int count, VimTextBuffer &buffer);
    void substituteCharacters(int count, VimTextBuffer &buffer);
    void replaceCharacters(int count, const QString &replacement, VimTextBuffer &buffer);
    void enterInsertMode(VimTextBuffer &buffer);
    void paste(bool after, int count, VimTextBuffer &buffer);
    void pasteOverVisualSelection(bool preserveRegister, int count, VimTextBuffer &buffer);
    void yankVisualSelection(VimTextBuffer &buffer);
    void deleteVisualSelection(VimTextBuffer &buffer);
    void changeVisualSelection(VimTextBuffer &buffer);
    void joinVisualSelection(VimTextBuffer &buffer);
    void replaceVisualSelection(const QString &replacement, VimTextBuffer &buffer);
    void undo(int count, VimTextBuffer &buffer);
    void redo(VimTextBuffer &buffer);
    void collapseRestoredSelection(VimTextBuffer &buffer);

    VimEditorMode m_mode = VimEditorMode::Insert;
    bool m_isEnabled = false;
    bool m_isEditable = true;
    bool m_autoIndentOnNewline = false;
    bool m_isWaitingForSecondG = false;
    bool m_isWaitingForReplacement = false;
    std::optional<PendingOperator> m_pendingOperator;
    std::optional<PendingCharacterSearch> m_pendingCharacterSearch;
    std::optional<CharacterSearch> m_lastCharacterSearch;
    std::optional<int> m_commandCount;
    std::optional<int> m_operatorMotionCount;
    int m_replacementCount = 1;
    std::optional<qsizetype> m_visualAnchor;
    std::optional<qsizetype> m_visualHead;
    std::optional<VimRegister> m_register;
};
