#pragma once

#include "Components/CodeEditor/CodeEditorBridge.h"
#include "Components/CodeEditor/DocumentTextMirror.h"
#include "Components/CodeEditor/SyntaxHighlighter.h"
#include "Components/CodeEditor/TextSnapshot.h"
#include "Components/CodeEditor/TextViewPlacement.h"
#include "Components/TextViews/HighlightedRange.h"
#include "Components/TextViews/TextJumpRequest.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CodeEditorContainerView;
class CodeEditorGutterView;
class CodeEditorHighlightingPipeline;
class CodeEditorTextView;
class QScrollBar;
class WindowedScrolling;

// How the editor looks. The editor takes these as plain values, so it depends on no theme or
// settings object: the tool embedding it passes the theme's colours and the editor font.
struct CodeEditorAppearance
{
    QFont font;
    QColor backgroundColor;
    QColor textColor;
    QColor selectionColor;
    QColor gutterBackgroundColor;
    QColor lineNumberColor;

    // The application palette's colours and the system fixed-pitch font.
    [[nodiscard]] static CodeEditorAppearance systemDefault();
    friend bool operator==(const CodeEditorAppearance &, const CodeEditorAppearance &) = default;
};

// The shared source-text editor that tools embed: a plain text view with a line-number gutter,
// colours from a SyntaxHighlighter computed off the main thread, wrapping, automatic
// indentation, background marks, caret jumps, scroll reporting, a bridge for the tool, and an
// optional Vim mode with its badge and block cursor.
//
// The tool owns the text. The editor never hands it back except through the callbacks: every
// change the user (or Vim) makes reaches onTextChange at once and onIdleTextChange after a
// quiet second, or after idleMaximumWaitMs of typing without such a pause, so a long burst
// still reaches the tool's draft. The tool replaces the text from outside with setText(): with a version above
// 0 the text is replaced whenever the version differs from the last one applied; with 0,
// whenever the text differs from the one the editor last knew.
class CodeEditorView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int idleDelayMs = 1000;
    static constexpr int idleMaximumWaitMs = 3000;
    static constexpr double scrollTolerance = 0.001;

    explicit CodeEditorView(std::shared_ptr<const SyntaxHighlighter> highlighter = nullptr,
                            QWidget *parent = nullptr);
    ~CodeEditorView() override;

    // NORMALIZED says TEXT already has the document's line breaks (DocumentTextMirror::
    // normalizedForDocument), as a reader off the main thread can make it.
    void setText(const QString &text, int textVersion = 0, bool normalized = false);
    // The same, as one step the user can undo (a formatting or repair of the whole text).
    void setTextAsEdit(const QString &text, int textVersion, bool normalized = false);
    // The live text.
    [[nodiscard]] QString text() const;
    [[nodiscard]] TextSnapshot textSnapshot() const;

    // Used from the next colouring on; a null highlighter colours nothing.
    void setHighlighter(std::shared_ptr<const SyntaxHighlighter> highlighter);
    void setEditable(bool editable);
    [[nodiscard]] bool isEditable() const;
    void setShowLineNumbers(bool show);
    void setWordWrap(bool wrap);
    void setAutoIndentOnNewline(bool enabled);
    void setHighlightedRanges(const QList<HighlightedRange> &ranges);
    // Carries out a jump once per request id; a request that names no existing place is
    // tried again when it is given again.
    void setJumpRequest(const std::optional<TextJumpRequest> &request);
    // Re-applied only when it differs from the appearance last applied.
    void setAppearance(const CodeEditorAppearance &appearance);
    [[nodiscard]] const CodeEditorAppearance &appearance() const { return m_appearance; }
    // The "Enable Vim keybindings" setting.
    void setVimKeybindingsEnabled(bool enabled);

    // Called on the main-loop turn after the editor is made.
    void setOnBridgeReady(std::function<void(std::shared_ptr<CodeEditorBridge>)> callback);
    void setOnTextChange(std::function<void(const QString &)> callback);
    void setOnIdleTextChange(std::function<void(const QString &)> callback);
    // The same report as a snapshot, which costs nothing to take however long the text is;
    // when set, it is called instead of the text's.
    void setOnIdleSnapshotChange(std::function<void(const TextSnapshot &)> callback);
    void setOnScrollProgressChange(std::function<void(double)> callback);

    [[nodiscard]] std::shared_ptr<CodeEditorBridge> bridge() const;

    // The parts, for tools that need more and for tests.
    [[nodiscard]] CodeEditorTextView *textView() const { return m_textView; }
    [[nodiscard]] CodeEditorContainerView *container() const { return m_container; }
    [[nodiscard]] CodeEditorGutterView *gutter() const;
    [[nodiscard]] CodeEditorHighlightingPipeline *pipeline() const { return m_pipeline; }
    // The scroll bar over the whole of a windowed text (hidden otherwise).
    [[nodiscard]] QScrollBar *overviewScrollBar() const;

    // Bridge operations, on the main thread.
    void applyTextEdit(TextRange range, const QString &replacement);
    void applyScrollProgress(double progress);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Bridge;

    void replaceText(const QString &text, int textVersion, bool undoable, bool normalized = false);
    // The selection and scroll kept over a replacement.
    struct Placement
    {
        std::optional<TextRange> selection;
        int vertical = 0;
        int horizontal = 0;
    };
    void restorePlacement(const Placement &placement);
    void applyEditable();
    void textDidChange();
    void scheduleIdleTextChange();
    // The quiet second is over: the idle callback has the text.
    void reportIdleText();
    bool shouldInsertText(const QString &text, TextRange range);
    void jump(const TextJumpRequest &request);
    void reportScrollProgress();
    void scheduleVisibleCheck();
    void applyAppearance();
    void configureVim();
    void applyMarks();

    CodeEditorContainerView *m_container = nullptr;
    CodeEditorTextView *m_textView = nullptr;
    CodeEditorHighlightingPipeline *m_pipeline = nullptr;
    std::shared_ptr<Bridge> m_bridge;

    CodeEditorAppearance m_appearance;
    bool m_editable = true;
    bool m_wordWrap = true;
    bool m_showLineNumbers = true;
    bool m_autoIndentOnNewline = false;
    bool m_vimKeybindingsEnabled = false;
    QList<HighlightedRange> m_externalHighlights;
    WindowedScrolling *m_scrolling = nullptr;
    std::optional<QUuid> m_lastJumpID;

    TextSnapshot m_committedText;
    int m_committedVersion = -1;
    bool m_isApplyingBridgeEdit = false;
    bool m_isApplyingExternalText = false;
    bool m_isApplyingScrollProgress = false;

    QTimer m_idleTimer;
    // When the first change not yet reported idle was made.
    QElapsedTimer m_idlePendingSince;
    QTimer m_visibleCheckTimer;
    std::optional<TextViewPlacement> m_checkedPlacement;

    std::function<void(std::shared_ptr<CodeEditorBridge>)> m_onBridgeReady;
    std::function<void(const QString &)> m_onTextChange;
    std::function<void(const QString &)> m_onIdleTextChange;
    std::function<void(const TextSnapshot &)> m_onIdleSnapshotChange;
    std::function<void(double)> m_onScrollProgressChange;
};
