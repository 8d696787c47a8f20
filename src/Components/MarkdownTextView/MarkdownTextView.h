#pragma once

#include "Components/TextViews/HighlightedRange.h"
#include "Components/TextViews/TextJumpRequest.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class CodeEditorContainerView;
class DocumentTextMirror;
class QPlainTextEdit;
class ThemeManager;
class UserDefaults;
struct Theme;

// The view kit's Markdown editing pane: a plain text view in the code editor's container (its
// scroll view and line-number gutter), coloured with regular expressions in a block pass line
// by line and an inline pass outside fenced blocks, optionally wrapping lines and hiding the
// numbers, with background marks and caret jumps. No tool embeds it; the Markdown editor edits
// with the shared code editor. Small edits recolour the lines they touch, larger ones all.
// Reads the editor font and background settings from the user defaults by key.
class MarkdownTextView final : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        bool isEditable = true;
        bool showLineNumbers = true;
        bool wordWrap = true;
    };
    static constexpr qsizetype incrementalLimit = 500;

    MarkdownTextView(const QString &text, const Options &options, ThemeManager *themeManager,
                     UserDefaults *defaults = nullptr, QWidget *parent = nullptr);

    // The update of every input; each is applied only when it changed.
    void setText(const QString &text);
    [[nodiscard]] QString text() const;
    void setOnTextChange(std::function<void(const QString &)> callback) { m_onTextChange = std::move(callback); }
    void setEditable(bool editable);
    void setShowLineNumbers(bool show);
    void setWordWrap(bool wrap);
    void setHighlightedRanges(const QList<HighlightedRange> &ranges);
    void setJumpRequest(const std::optional<TextJumpRequest> &request);
    // Re-applies colours and font when the theme (by name), the background choice or the font
    // settings changed.
    void refresh();

    [[nodiscard]] QPlainTextEdit *textView() const { return m_textView; }
    [[nodiscard]] CodeEditorContainerView *container() const { return m_container; }

    // The fonts of the colouring, from the base font.
    [[nodiscard]] QFont baseFont() const;
    [[nodiscard]] static QFont headingFont(const QFont &base, int level);

private:
    void contentsChanged(int position, int charsRemoved, int charsAdded);
    void applyPass(const QString &text, qsizetype from, qsizetype to);
    void applyWrapping();
    void applyHighlights();
    void jump(const TextJumpRequest &request);
    [[nodiscard]] const Theme &theme() const;
    [[nodiscard]] bool useThemeBackground() const;
    [[nodiscard]] QColor backgroundColor() const;
    [[nodiscard]] QColor foregroundColor() const;

    QPointer<ThemeManager> m_themeManager;
    UserDefaults *m_defaults = nullptr;
    CodeEditorContainerView *m_container = nullptr;
    QPlainTextEdit *m_textView = nullptr;
    DocumentTextMirror *m_mirror = nullptr;
    std::function<void(const QString &)> m_onTextChange;
    bool m_wordWrap = true;
    bool m_showLineNumbers = true;
    bool m_isUpdating = false;
    QList<HighlightedRange> m_highlightedRanges;
    std::optional<QUuid> m_lastJumpID;

    std::optional<QString> m_previousThemeName;
    std::optional<bool> m_previousUseThemeBackground;
    std::optional<QString> m_previousFontFamily;
    std::optional<double> m_previousFontSize;
};
