#include "Components/CodeEditor/CodeEditorView.h"

#include "Components/CodeEditor/CodeEditorContainerView.h"
#include "Components/CodeEditor/CodeEditorGutterView.h"
#include "Components/CodeEditor/CodeEditorHighlightingPipeline.h"
#include "Components/CodeEditor/CodeEditorText.h"
#include "Components/CodeEditor/CodeEditorTextView.h"
#include "Components/CodeEditor/DocumentTextMirror.h"
#include "Components/CodeEditor/WindowedScrolling.h"
#include "Components/TextViews/NormalizedScrollPosition.h"
#include "Platform/SerialQueue.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <utility>
#include <cmath>

// The handle given to the tool. It holds the editor weakly, so it stays safe to call after the
// editor has gone.
class CodeEditorView::Bridge final : public CodeEditorBridge
{
public:
    explicit Bridge(CodeEditorView *editor) : m_editor(editor) {}

    QString currentText() const override { return m_editor ? m_editor->text() : QString(); }
    TextSnapshot currentSnapshot() const override { return m_editor ? m_editor->textSnapshot() : TextSnapshot(); }

    void applyTextEdit(TextRange range, const QString &replacement) override
    {
        if (isMainThread()) {
            if (m_editor)
                m_editor->applyTextEdit(range, replacement);
            return;
        }
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [this, range, replacement] {
                if (m_editor)
                    m_editor->applyTextEdit(range, replacement);
            },
            Qt::BlockingQueuedConnection);
    }

    void applyScrollProgress(double progress) override
    {
        if (m_editor)
            m_editor->applyScrollProgress(progress);
    }

private:
    QPointer<CodeEditorView> m_editor;
};

CodeEditorAppearance CodeEditorAppearance::systemDefault()
{
    const QPalette palette = QApplication::palette();
    CodeEditorAppearance appearance;
    appearance.font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    appearance.font.setPointSizeF(13);
    appearance.backgroundColor = palette.color(QPalette::Base);
    appearance.textColor = palette.color(QPalette::Text);
    appearance.selectionColor = palette.color(QPalette::Highlight);
    appearance.gutterBackgroundColor = palette.color(QPalette::Base);
    appearance.lineNumberColor = palette.color(QPalette::PlaceholderText);
    return appearance;
}

CodeEditorView::CodeEditorView(std::shared_ptr<const SyntaxHighlighter> highlighter, QWidget *parent)
    : QWidget(parent), m_bridge(std::make_shared<Bridge>(this)), m_appearance(CodeEditorAppearance::systemDefault())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_container = new CodeEditorContainerView(this);
    layout->addWidget(m_container);

    m_textView = new CodeEditorTextView;
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setUndoRedoEnabled(true);
    m_textView->setTabChangesFocus(false);
    m_textView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_container->setScrollView(m_textView);
    m_textView->setInsertHook([this](const QString &text, TextRange range) { return shouldInsertText(text, range); });

    m_pipeline = new CodeEditorHighlightingPipeline(&m_textView->textMirror(), this);
    m_pipeline->setHighlighter(highlighter ? std::move(highlighter)
                                           : std::make_shared<const PlainTextSyntaxHighlighter>());
    m_pipeline->setVisibleRangeProvider([this] { return m_textView->visibleCharacterRange(); });

    m_visibleCheckTimer.setSingleShot(true);
    m_visibleCheckTimer.setInterval(0);
    connect(&m_visibleCheckTimer, &QTimer::timeout, this, [this] {
        // A repaint that moved no line (a typed character, the caret) shows the same lines.
        const TextViewPlacement placement = TextViewPlacement::of(*m_textView);
        if (m_checkedPlacement == placement && m_pipeline->visibleHighlightRange())
            return;
        m_checkedPlacement = placement;
        m_pipeline->scheduleVisibleHighlight(false);
    });
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(idleDelayMs);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        m_idlePendingSince.invalidate();
        reportIdleText();
    });

    // Quitting (a logout, SIGTERM) reports the text still waiting for its quiet second.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!m_idleTimer.isActive())
            return;
        m_idleTimer.stop();
        m_idlePendingSince.invalidate();
        reportIdleText();
    });
    connect(m_textView, &QPlainTextEdit::textChanged, this, &CodeEditorView::textDidChange);
    DocumentTextMirror &mirror = m_textView->textMirror();
    connect(&mirror, &DocumentTextMirror::editedOutsideDocument, this, &CodeEditorView::textDidChange);
    m_scrolling = new WindowedScrolling(*m_textView, mirror, m_textView->windowedEditing(),
                                        [this] { return m_textView->visibleCharacterRange(); }, this);
    m_container->setOverviewScrollBar(m_scrolling->bar());
    m_scrolling->onBarVisibilityChange = [this] { m_container->layoutChildren(); };
    // A new text: its replacement lays out, colours and places everything itself.
    m_scrolling->isSuppressed = [this] { return m_isApplyingExternalText; };
    m_scrolling->onWindowMoved = [this] {
        applyMarks();
        gutter()->updateLineCount();
        gutter()->update();
        m_pipeline->windowDidMove();
    };
    connect(&m_textView->textMirror(), &DocumentTextMirror::lineCountKnown, this,
            [this] { gutter()->updateLineCount(); });
    connect(m_textView, &QPlainTextEdit::cursorPositionChanged, m_textView,
            &CodeEditorTextView::updateVimCursorAppearance);
    connect(m_textView, &QPlainTextEdit::selectionChanged, m_textView,
            &CodeEditorTextView::updateVimCursorAppearance);
    // A repaint or scroll of the text is the moment to check what is on screen.
    connect(m_textView, &QPlainTextEdit::updateRequest, this, &CodeEditorView::scheduleVisibleCheck);
    auto scrolled = [this] {
        m_pipeline->scheduleVisibleHighlight(false);
        reportScrollProgress();
    };
    connect(m_textView->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(m_textView->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);

    CodeEditorGutterView *gutterView = gutter();
    gutterView->configure(m_textView, m_appearance.font, m_appearance.gutterBackgroundColor);
    gutterView->lineProvider = [textView = QPointer<CodeEditorTextView>(m_textView)] {
        QList<CodeEditorGutterView::VisibleLine> lines;
        if (textView) {
            for (const CodeEditorTextView::VisibleLine &line : textView->visibleLines())
                lines.append({line.number, line.top, line.height});
        }
        return lines;
    };
    gutterView->lineCountProvider = [textView = QPointer<CodeEditorTextView>(m_textView)] {
        return textView ? textView->textMirror().lineCount() : 1;
    };
    QPointer<CodeEditorContainerView> container = m_container;
    gutterView->onPreferredWidthChange = [container] {
        if (container)
            container->updateGutterWidth();
    };
    m_container->setGutterVisible(m_showLineNumbers);

    VimInputController &vim = m_textView->vimInputController();
    QPointer<CodeEditorTextView> textView = m_textView;
    vim.onModeChange = [container, textView](VimEditorMode mode, bool isEnabled) {
        if (container)
            container->setVimMode(mode, isEnabled);
        if (textView)
            textView->updateVimCursorAppearance();
    };
    configureVim();
    applyAppearance();

    m_committedText = TextSnapshot();
    m_committedVersion = 0;

    QPointer<CodeEditorView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_onBridgeReady)
            self->m_onBridgeReady(self->m_bridge);
    });
}

CodeEditorView::~CodeEditorView()
{
    // The views go first, while this editor is still whole: tearing them down can signal it.
    m_idleTimer.stop();
    m_visibleCheckTimer.stop();
    delete m_container;
    m_container = nullptr;
    m_textView = nullptr;
}

CodeEditorGutterView *CodeEditorView::gutter() const
{
    return m_container->gutterView();
}

QString CodeEditorView::text() const
{
    return m_textView->textMirror().snapshot().toString();
}

TextSnapshot CodeEditorView::textSnapshot() const
{
    return m_textView->textMirror().snapshot();
}

// MARK: - Replacing the text

void CodeEditorView::setText(const QString &text, int textVersion, bool normalized)
{
    replaceText(text, textVersion, false, normalized);
}

void CodeEditorView::setTextAsEdit(const QString &text, int textVersion, bool normalized)
{
    replaceText(text, textVersion, true, normalized);
}

void CodeEditorView::replaceText(const QString &text, int textVersion, bool undoable, bool normalized)
{
    const bool replace = textVersion > 0 ? textVersion != m_committedVersion : !m_committedText.equals(text);
    if (!replace)
        return;
    m_committedText = TextSnapshot(text);
    m_committedVersion = textVersion;

    const TextRange selection = m_textView->selectedRange();
    const int vertical = m_textView->verticalScrollBar()->value();
    const int horizontal = m_textView->horizontalScrollBar()->value();
    m_isApplyingExternalText = true;
    // The caret stays at the start while the text goes in, so nothing lays the new text out
    // before its first colours are on it.
    QTextCursor caret = m_textView->textCursor();
    caret.setPosition(0);
    caret.setKeepPositionOnInsert(true);
    m_textView->setTextCursor(caret);
    DocumentTextMirror &mirror = m_textView->textMirror();
    if (undoable) {
        // One step of the undo history, so the replacement can be taken back.
        mirror.replaceDocumentTextAsEdit(text, normalized);
    } else {
        mirror.replaceDocumentText(text, normalized);
    }
    m_isApplyingExternalText = false;
    const qsizetype length = mirror.snapshot().length();
    if (mirror.isWindowed()) {
        // A new text in a window starts at its top.
        m_scrolling->forgetPlace();
        QTextCursor top = m_textView->textCursor();
        top.setKeepPositionOnInsert(false);
        m_textView->setTextCursor(top);
        m_textView->setTrueSelection({});
        m_textView->verticalScrollBar()->setValue(0);
        m_textView->horizontalScrollBar()->setValue(0);
    }
    m_scrolling->sync();

    m_pipeline->resetDocumentCache();
    m_pipeline->invalidateVisibleHighlight();
    // The document counts its lines as it takes the text, so the gutter needs no estimate.
    gutter()->updateLineCount();
    // Coloured before anything lays the new text out, so its first lines are laid out once.
    m_pipeline->performInitialHighlight();

    if (mirror.isWindowed()) {
        applyMarks();
        // The rest of the window, once this first screen is shown.
        m_scrolling->scheduleCheck();
        return;
    }
    std::optional<TextRange> kept;
    if (selection.location <= length)
        kept = TextRange{selection.location, std::min(selection.end(), length) - selection.location};
    restorePlacement({kept, vertical, horizontal});
}

void CodeEditorView::restorePlacement(const Placement &placement)
{
    QTextCursor caret = m_textView->textCursor();
    caret.setKeepPositionOnInsert(false);
    m_textView->setTextCursor(caret);
    if (placement.selection)
        m_textView->setSelectedRange(*placement.selection);
    // The replacement scrolls nowhere, neither for the text nor for the restored selection.
    m_textView->verticalScrollBar()->setValue(placement.vertical);
    m_textView->horizontalScrollBar()->setValue(placement.horizontal);
}

void CodeEditorView::applyEditable()
{
    const bool readOnly = !m_editable;
    if (m_textView->isReadOnly() != readOnly)
        m_textView->setReadOnly(readOnly);
}

// MARK: - Settings of the view

void CodeEditorView::setHighlighter(std::shared_ptr<const SyntaxHighlighter> highlighter)
{
    m_pipeline->setHighlighter(highlighter ? std::move(highlighter)
                                           : std::make_shared<const PlainTextSyntaxHighlighter>());
}

void CodeEditorView::setEditable(bool editable)
{
    if (m_editable == editable)
        return;
    m_editable = editable;
    applyEditable();
    configureVim();
}

bool CodeEditorView::isEditable() const
{
    return m_editable;
}

void CodeEditorView::setShowLineNumbers(bool show)
{
    if (show == m_showLineNumbers)
        return;
    m_showLineNumbers = show;
    m_container->setGutterVisible(show);
}

void CodeEditorView::setWordWrap(bool wrap)
{
    if (wrap == m_wordWrap)
        return;
    m_wordWrap = wrap;
    m_textView->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m_textView->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    gutter()->update();
    m_pipeline->invalidateVisibleHighlight();
    m_pipeline->scheduleInitialVisibleHighlight();
}

void CodeEditorView::setAutoIndentOnNewline(bool enabled)
{
    m_autoIndentOnNewline = enabled;
    configureVim();
}

void CodeEditorView::setVimKeybindingsEnabled(bool enabled)
{
    m_vimKeybindingsEnabled = enabled;
    configureVim();
}

void CodeEditorView::configureVim()
{
    m_textView->vimInputController().configure(m_vimKeybindingsEnabled, isEditable(), m_autoIndentOnNewline);
}

void CodeEditorView::setAppearance(const CodeEditorAppearance &appearance)
{
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    applyAppearance();
    m_pipeline->invalidateVisibleHighlight();
    m_pipeline->scheduleInitialVisibleHighlight();
}

void CodeEditorView::applyAppearance()
{
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Base, m_appearance.backgroundColor);
    palette.setColor(QPalette::Window, m_appearance.backgroundColor);
    palette.setColor(QPalette::Text, m_appearance.textColor);
    palette.setColor(QPalette::Highlight, m_appearance.selectionColor);
    // Selected text keeps the plain text colour over the selection.
    palette.setColor(QPalette::HighlightedText, m_appearance.textColor);
    m_textView->setPalette(palette);
    m_textView->setFont(m_appearance.font);
    m_textView->setTabStopDistance(4 * QFontMetricsF(m_appearance.font).horizontalAdvance(u' '));
    gutter()->updateAppearance(m_appearance.font, m_appearance.gutterBackgroundColor);
    gutter()->setLineNumberColor(m_appearance.lineNumberColor);
}

// MARK: - Callbacks

void CodeEditorView::setOnBridgeReady(std::function<void(std::shared_ptr<CodeEditorBridge>)> callback)
{
    m_onBridgeReady = std::move(callback);
}

void CodeEditorView::setOnTextChange(std::function<void(const QString &)> callback)
{
    m_onTextChange = std::move(callback);
}

void CodeEditorView::setOnIdleTextChange(std::function<void(const QString &)> callback)
{
    m_onIdleTextChange = std::move(callback);
}

void CodeEditorView::setOnScrollProgressChange(std::function<void(double)> callback)
{
    m_onScrollProgressChange = std::move(callback);
}

// MARK: - Editing

void CodeEditorView::textDidChange()
{
    if (m_isApplyingBridgeEdit || m_isApplyingExternalText || m_textView->textMirror().isMovingWindow())
        return;
    m_scrolling->sync();
    m_committedText = m_textView->textMirror().snapshot();
    if (m_onTextChange)
        m_onTextChange(m_committedText.toString());
    gutter()->updateLineCount();
    m_pipeline->invalidateVisibleHighlight();
    m_pipeline->scheduleVisibleHighlight(true);
    m_pipeline->scheduleCacheRebuild();
    scheduleIdleTextChange();
}

void CodeEditorView::reportIdleText()
{
    if (m_onIdleSnapshotChange)
        m_onIdleSnapshotChange(textSnapshot());
    else if (m_onIdleTextChange)
        m_onIdleTextChange(text());
}

void CodeEditorView::setOnIdleSnapshotChange(std::function<void(const TextSnapshot &)> callback)
{
    m_onIdleSnapshotChange = std::move(callback);
}

void CodeEditorView::scheduleIdleTextChange()
{
    if (!m_onIdleTextChange && !m_onIdleSnapshotChange)
        return;
    if (!m_idlePendingSince.isValid())
        m_idlePendingSince.start();
    const qint64 left = idleMaximumWaitMs - m_idlePendingSince.elapsed();
    m_idleTimer.start(int(std::clamp<qint64>(left, 0, idleDelayMs)));
}

bool CodeEditorView::shouldInsertText(const QString &text, TextRange range)
{
    if (!m_autoIndentOnNewline || text != u"\n")
        return true;
    const TextSnapshot snapshot = m_textView->textMirror().snapshot();
    const qsizetype position = std::clamp<qsizetype>(range.location, 0, snapshot.length());
    const QString indentation = CodeEditorText::leadingIndentation(snapshot, position);
    if (indentation.isEmpty())
        return true;
    m_textView->insertTypedText(u'\n' + indentation, range);
    return false;
}

void CodeEditorView::applyTextEdit(TextRange range, const QString &replacement)
{
    QTextDocument *document = m_textView->document();
    const qsizetype length = m_textView->textMirror().snapshot().length();
    if (range.location < 0 || range.length < 0 || range.end() > length)
        return;
    const QString normalized = DocumentTextMirror::normalizedForDocument(replacement);
    DocumentTextMirror &mirror = m_textView->textMirror();
    m_isApplyingBridgeEdit = true;
    // One undo step, so a value written from outside the editor can be taken back.
    mirror.replaceText(range, normalized);
    m_isApplyingBridgeEdit = false;
    Q_UNUSED(document);

    m_textView->setSelectedRange({range.location + normalized.size(), 0});
    m_textView->ensureCursorVisible();
    scheduleIdleTextChange();
    gutter()->updateLineCount();
    m_pipeline->invalidateVisibleHighlight();
    m_pipeline->scheduleVisibleHighlight(true);
    m_pipeline->scheduleCacheRebuild();
}

// MARK: - Marks and jumps

void CodeEditorView::setHighlightedRanges(const QList<HighlightedRange> &ranges)
{
    m_externalHighlights = ranges;
    applyMarks();
}

void CodeEditorView::applyMarks()
{
    const DocumentTextMirror &mirror = m_textView->textMirror();
    const qsizetype length = mirror.snapshot().length();
    // A windowed text shows the marks, or their parts, inside the window.
    const TextRange window = mirror.window();
    QList<QTextEdit::ExtraSelection> selections;
    for (const HighlightedRange &mark : std::as_const(m_externalHighlights)) {
        if (mark.range.location < 0 || mark.range.length <= 0 || mark.range.end() > length)
            continue;
        const TextRange held = mark.range.intersected(window);
        if (held.isEmpty())
            continue;
        const TextRange shown = mirror.toDisplay(held);
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(m_textView->document());
        selection.cursor.setPosition(static_cast<int>(shown.location));
        selection.cursor.setPosition(static_cast<int>(shown.end()), QTextCursor::KeepAnchor);
        selection.format.setBackground(mark.color);
        selections.append(selection);
    }
    m_textView->setExtraSelections(selections);
}

void CodeEditorView::setJumpRequest(const std::optional<TextJumpRequest> &request)
{
    if (request)
        jump(*request);
}

void CodeEditorView::jump(const TextJumpRequest &request)
{
    if (m_lastJumpID == request.id)
        return;
    const TextSnapshot &text = m_textView->textMirror().snapshot();
    const std::optional<qsizetype> offset = request.offset
        ? std::optional<qsizetype>(std::clamp<qsizetype>(*request.offset, 0, text.length()))
        : CodeEditorText::characterOffset(request.line, request.column, text);
    if (!offset)
        return;
    m_lastJumpID = request.id;
    m_textView->setSelectedRange({*offset, 0});
    m_textView->ensureCursorVisible();
}

// MARK: - Scrolling

void CodeEditorView::reportScrollProgress()
{
    if (m_isApplyingScrollProgress || !m_onScrollProgressChange)
        return;
    if (m_textView->textMirror().isWindowed()) {
        m_scrolling->sync();
        m_onScrollProgressChange(m_scrolling->progress());
        return;
    }
    m_onScrollProgressChange(NormalizedScrollPosition::progress(m_textView));
}

void CodeEditorView::applyScrollProgress(double progress)
{
    const bool windowed = m_textView->textMirror().isWindowed();
    const double current = windowed ? m_scrolling->progress() : NormalizedScrollPosition::progress(m_textView);
    if (std::abs(current - progress) <= scrollTolerance)
        return;
    m_isApplyingScrollProgress = true;
    if (windowed)
        m_scrolling->applyProgress(progress);
    else
        NormalizedScrollPosition::apply(progress, m_textView);
    // The scroll it causes is not reported back to the tool.
    QPointer<CodeEditorView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_isApplyingScrollProgress = false;
    });
}

void CodeEditorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    scheduleVisibleCheck();
}

void CodeEditorView::scheduleVisibleCheck()
{
    // One check per turn of the event loop, however many repaints the turn asked for.
    if (!m_visibleCheckTimer.isActive())
        m_visibleCheckTimer.start();
}

std::shared_ptr<CodeEditorBridge> CodeEditorView::bridge() const
{
    return m_bridge;
}

QScrollBar *CodeEditorView::overviewScrollBar() const
{
    return m_scrolling->bar();
}
