#pragma once

#include "Components/FastTextView/JWTClaimLinks.h"
#include "Components/CodeEditor/TextSnapshot.h"
#include "Components/FastTextView/TextDataType.h"
#include "Components/TextViews/HighlightedRange.h"
#include "Components/TextViews/TextJumpRequest.h"
#include "Platform/TreeSitterGrammars.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class DocumentTextMirror;
class QPlainTextEdit;
class SettingsManager;
class ThemeManager;
class TreeSitterHighlighter;
class WindowedScrolling;
struct HighlightTheme;
struct Theme;

// The general-purpose text pane of the tools (converter, encoder, hex viewer, JSON query,
// JWT decoder and encoder, data generator, hasher, Base64 image, regex tester, text compare,
// text inspector): a plain text view that shows the tool's text, reports the user's edits,
// colours the text with a tree-sitter grammar when the tool names a syntax ("json", "yaml",
// "xml" and "html" (both with the HTML grammar), "toml", "markdown"; anything else is plain),
// lays background marks, moves the caret on jump requests, can carry a line's indentation to
// a new line, and for JWT payloads links the time claims to the Time Inspector.
//
// The tool owns the text: it sets it with setText() and hears of every user edit through
// onTextChange on the next main-loop turn (several edits of one turn arrive as one). A text the
// tool sets again unchanged is not written back, so the caret stays where the user typed.
//
// Font and colours follow the settings and the current theme; the syntax is fixed at creation.
// Either manager may be missing (the editor defaults and the built-in light theme then serve).
class FastTextView final : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString syntax;
        bool isEditable = true;
        TextDataType dataType = TextDataType::plain;
        bool autoIndentOnNewline = false;
        // Off: long lines scroll sideways instead of breaking (at a hyphen of an identifier).
        bool wrapsLines = true;
        // On: the editor font size counts relative to the interface's, so the default size draws
        // at the size of the labels and controls beside the pane and a larger one in proportion.
        bool sizedToInterface = false;
    };

    FastTextView(const QString &text, const Options &options, ThemeManager *themeManager,
                 SettingsManager *settingsManager, QWidget *parent = nullptr);
    ~FastTextView() override;

    // The grammar a syntax name selects, compared exactly; nothing for plain text.
    [[nodiscard]] static std::optional<TreeSitterGrammars::Syntax> grammarForSyntax(const QString &syntax);

    // The tool's text, written into the view only when it differs from the text the view last
    // took from or handed to the tool.
    void setText(const QString &text);
    // The live text, with "\n" between lines.
    [[nodiscard]] QString text() const;
    void setOnTextChange(std::function<void(const QString &)> callback);

    void setEditable(bool editable);
    [[nodiscard]] bool isEditable() const;
    // Replaces every background mark; a mark reaching beyond the text is skipped.
    void setHighlightedRanges(const QList<HighlightedRange> &ranges);
    void setDataType(TextDataType dataType);
    [[nodiscard]] TextDataType dataType() const { return m_dataType; }
    // Carried out once per request id; later requests with a used id do nothing.
    void setJumpRequest(const std::optional<TextJumpRequest> &request);
    void setAutoIndentOnNewline(bool enabled);
    [[nodiscard]] bool autoIndentOnNewline() const { return m_autoIndentOnNewline; }

    [[nodiscard]] const QString &syntax() const { return m_syntax; }
    [[nodiscard]] QPlainTextEdit *textView() const { return m_textView; }
    // The highlighter, when the syntax names a grammar.
    [[nodiscard]] TreeSitterHighlighter *highlighter() const { return m_highlighter; }
    [[nodiscard]] const QList<JWTClaimLinks::Link> &claimLinks() const { return m_links; }
    // The theme's plain colour as the text colour, and the editor background.
    [[nodiscard]] QColor textColor() const;
    [[nodiscard]] QColor backgroundColor() const;

    // The offset at which LINE (from 1) starts in TEXT, by the platform's line breaks (line
    // feed, carriage return, both together, U+0085, U+2028, U+2029); one past the last line
    // resolves to the text's end. Nothing for a line that does not exist.
    [[nodiscard]] static std::optional<qsizetype> characterOffset(int line, QStringView text);
    // The spaces and tabs that begin the line holding OFFSET.
    [[nodiscard]] static QString leadingIndentForLine(qsizetype offset, QStringView text);

    // The view's parts for the text edit's own events.
    bool handleReturnKey();
    bool handleLinkClick(int position);
    [[nodiscard]] const JWTClaimLinks::Link *linkAt(int position) const;

private:
    void textDidChange();
    // Through the mirror, a large text a part per turn of the event loop.
    void replaceDocumentText(const QString &text);
    void applyEditable();
    void applyAppearance(bool restyle);
    void updateExtraSelections();
    void applyLinks();
    void jumpTo(int line, int column);
    [[nodiscard]] const Theme &currentTheme() const;
    [[nodiscard]] HighlightTheme highlighterTheme() const;
    [[nodiscard]] QFont effectiveFont() const;
    // An editor font size as it draws in a pane sized to the interface.
    [[nodiscard]] static double sizedToInterface(double editorSize);

    QPointer<ThemeManager> m_themeManager;
    QPointer<SettingsManager> m_settingsManager;
    QString m_syntax;
    TextDataType m_dataType = TextDataType::plain;
    bool m_autoIndentOnNewline = false;
    bool m_sizedToInterface = false;
    bool m_editable = true;
    QPlainTextEdit *m_textView = nullptr;
    DocumentTextMirror *m_mirror = nullptr;
    TreeSitterHighlighter *m_highlighter = nullptr;
    WindowedScrolling *m_scrolling = nullptr;
    std::function<void(const QString &)> m_onTextChange;

    // The text last taken from or handed to the tool (a snapshot: no copy per keystroke).
    TextSnapshot m_committedText;
    mutable std::optional<QString> m_liveText;
    bool m_isUpdating = false;
    bool m_isDidChangeText = false;
    bool m_isApplyingAutoIndent = false;
    bool m_textWriteScheduled = false;
    std::optional<QUuid> m_lastJumpID;
    QList<HighlightedRange> m_highlightedRanges;
    QList<JWTClaimLinks::Link> m_links;
    QString m_appliedThemeName;
    QString m_appliedFontKey;
};
