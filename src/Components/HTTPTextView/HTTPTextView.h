#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class DocumentTextMirror;
class NSTextViewGutter;
class ThemeManager;
class UserDefaults;
struct Theme;

// The HTTP client's request-file text view: Ctrl+Return (the platform's Cmd-Return) reports
// the caret's line, counted from 1, and is consumed either way.
class HTTPNSTextView final : public QPlainTextEdit
{
public:
    explicit HTTPNSTextView(QWidget *parent = nullptr);

    std::function<void(int)> onCommandEnter;
    NSTextViewGutter *gutter = nullptr;

    // The caret's line: one more than the lines in the text before the selection's start.
    [[nodiscard]] int caretLine() const;
    // Makes room for the gutter left of the text and places it there.
    void layoutGutter();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// The request-file editor of the HTTP client: plain text bound to the tool, coloured line by
// line (requests, headers, separators, names, comments, variables, references), with the
// line-number gutter and its per-line buttons, a gutter update handler the tool rebuilds its
// buttons in 0.3 seconds after the last edit, and Ctrl+Return to run the request at the caret.
// Lines never wrap. Reads the editor font and background settings from the user defaults by
// key and follows their changes and the theme's (by name).
class HTTPTextView final : public QWidget
{
    Q_OBJECT
public:
    using GutterUpdateHandler = std::function<void(NSTextViewGutter *, const QString &)>;
    static constexpr int gutterUpdateDelayMs = 300;
    static constexpr qsizetype incrementalLimit = 500;

    HTTPTextView(const QString &text, bool isEditable, GutterUpdateHandler gutterUpdateHandler,
                 std::function<void(int)> onCommandEnter, ThemeManager *themeManager,
                 UserDefaults *defaults = nullptr, QWidget *parent = nullptr);
    ~HTTPTextView() override;

    // The tool's text; written into the view only when it differs from the view's.
    void setText(const QString &text);
    [[nodiscard]] QString text() const;
    void setOnTextChange(std::function<void(const QString &)> callback) { m_onTextChange = std::move(callback); }
    void setEditable(bool editable);
    void setGutterUpdateHandler(GutterUpdateHandler handler) { m_gutterUpdateHandler = std::move(handler); }

    [[nodiscard]] HTTPNSTextView *textView() const { return m_textView; }
    [[nodiscard]] NSTextViewGutter *gutter() const { return m_gutter; }

    // The appearance as it applies now.
    [[nodiscard]] QColor effectiveBackgroundColor() const;
    [[nodiscard]] QColor foregroundColor() const;
    [[nodiscard]] QFont effectiveFont() const;

    // Brings the view up to date with the theme and settings (called on their changes).
    void refresh();

private:
    void contentsChanged(int position, int charsRemoved, int charsAdded);
    void textDidChange();
    void applyFullPass(const QString &text);
    void applyPass(const QString &text, qsizetype from, qsizetype to);
    void scheduleGutterUpdate();
    [[nodiscard]] const Theme &theme() const;
    [[nodiscard]] bool useThemeBackground() const;

    QPointer<ThemeManager> m_themeManager;
    UserDefaults *m_defaults = nullptr;
    HTTPNSTextView *m_textView = nullptr;
    NSTextViewGutter *m_gutter = nullptr;
    DocumentTextMirror *m_mirror = nullptr;
    GutterUpdateHandler m_gutterUpdateHandler;
    std::function<void(const QString &)> m_onTextChange;
    QTimer m_gutterUpdate;
    QString m_pendingGutterText;
    QString m_editedText; // the text of the edit being handled, until its change notification

    std::optional<QString> m_previousThemeName;
    std::optional<bool> m_previousUseThemeBackground;
    std::optional<QString> m_previousFontFamily;
    std::optional<double> m_previousFontSize;
    bool m_isUpdating = false;
    int m_previousLineCount = 0;
    QString m_previousText;
};
