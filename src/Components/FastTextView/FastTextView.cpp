#include "Components/FastTextView/FastTextView.h"

#include "Components/CodeEditor/DocumentTextMirror.h"
#include "Components/CodeEditor/SegmentedTextEditing.h"
#include "Components/CodeEditor/WindowedScrolling.h"
#include "Components/CodeEditor/WindowedTextEditing.h"
#include "Components/FastTextView/TreeSitterHighlighter.h"
#include "Components/TextPatterns/TextLines.h"
#include "Platform/NotificationCenter.h"
#include "Settings/SettingsManager.h"
#include "Theme/Theme.h"
#include "Theme/ThemeManager.h"

#include <QApplication>
#include <QDebug>
#include <QFontDatabase>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The text view itself: typed line breaks go through the pane's automatic indentation, and
// the JWT links take the pointing hand and their clicks.
class FastTextEdit final : public QPlainTextEdit
{
    Q_OBJECT
public:
    FastTextEdit(FastTextView *owner) : QPlainTextEdit(owner), m_owner(owner)
    {
        viewport()->setMouseTracking(true);
    }

    void setMirror(DocumentTextMirror *mirror)
    {
        m_mirror = mirror;
        m_windowed = new WindowedTextEditing(*this, *mirror,
                                             [this](const QString &text, TextRange range) { insertTrue(text, range); });
    }
    [[nodiscard]] WindowedTextEditing &windowedEditing() { return *m_windowed; }

    // Replaces the true RANGE with TEXT as one step, as typing does, the caret after it.
    void insertTrue(const QString &text, TextRange range)
    {
        const qsizetype inserted = DocumentTextMirror::normalizedForDocument(text).size();
        m_mirror->replaceText(range, text);
        if (m_mirror->isWindowed())
            m_windowed->setTrueSelection({range.location + inserted, range.location + inserted});
        ensureCursorVisible();
    }

public Q_SLOTS:
    // What the Edit menu calls by name: a windowed text has its own history and a selection
    // that can reach beyond the document.
    void undo()
    {
        if (!m_windowed->undo())
            QPlainTextEdit::undo();
    }
    void redo()
    {
        if (!m_windowed->redo())
            QPlainTextEdit::redo();
    }
    void selectAll()
    {
        if (!m_windowed->selectAll())
            QPlainTextEdit::selectAll();
    }
    void cut()
    {
        if (!m_windowed->cut())
            QPlainTextEdit::cut();
    }

public:
    // The true offset under a point of the viewport.
    [[nodiscard]] int trueOffsetAt(QPoint point) const
    {
        return int(m_mirror->toTrue(cursorForPosition(point).position()));
    }

    // In the true text's offsets.
    [[nodiscard]] TextRange visibleCharacterRange() const
    {
        return m_mirror->toTrue(visibleDisplayRange());
    }

protected:
    QMimeData *createMimeDataFromSelection() const override
    {
        if (m_mirror->isWindowed())
            return m_windowed->mimeData();
        if (QMimeData *data = SegmentedTextEditing::mimeDataForSelection(*this, *m_mirror))
            return data;
        return QPlainTextEdit::createMimeDataFromSelection();
    }

    void insertFromMimeData(const QMimeData *source) override
    {
        if (isReadOnly() || !source || !source->hasText()) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        if (m_mirror->isWindowed()) {
            const QTextCursor cursor = textCursor();
            const TextRange range = m_windowed->heldRange().value_or(m_mirror->toTrue(
                TextRange{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()}));
            insertTrue(source->text(), range);
            return;
        }
        SegmentedTextEditing::insert(*this, *m_mirror, source->text());
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu *menu = createStandardContextMenu(event->pos());
        if (m_mirror->isWindowed())
            m_windowed->adjustContextMenu(menu);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }

private:
    [[nodiscard]] TextRange visibleDisplayRange() const
    {
        const QRect area = viewport()->rect();
        if (!isVisible() || area.width() <= 1 || area.height() <= 1 || document()->isEmpty())
            return {};
        const int first = cursorForPosition(area.topLeft()).position();
        const int last = cursorForPosition(area.bottomRight()).position();
        const int from = std::min(first, last);
        // The end of the last visible line (not of its block, which may run on for megabytes).
        QTextCursor end = cursorForPosition(area.bottomRight());
        end.movePosition(QTextCursor::EndOfLine);
        const int to = std::max(std::max(first, last), end.position());
        return {from, std::max(1, to - from)};
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (m_windowed->handleKey(event, false))
            return;
        const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const auto chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        if (isReturn && !(event->modifiers() & chords) && !isReadOnly() && m_windowed->holdsSelection()) {
            insertTrue(QStringLiteral("\n"), *m_windowed->heldRange());
            event->accept();
            return;
        }
        if (isReturn && !(event->modifiers() & chords) && !isReadOnly()) {
            if (!m_owner->handleReturnKey()) {
                // A line break is "\n", with Shift too (the view would insert a line separator).
                SegmentedTextEditing::insert(*this, *m_mirror, QStringLiteral("\n"));
            }
            ensureCursorVisible();
            event->accept();
            return;
        }
        const auto remove = [this](TextRange range) {
            if (m_mirror->isWindowed()) {
                insertTrue(QString(), range);
                return;
            }
            QTextCursor cursor = textCursor();
            const TextRange shown = m_mirror->toDisplay(range);
            cursor.setPosition(int(shown.location));
            cursor.setPosition(int(shown.end()), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            setTextCursor(cursor);
        };
        if (SegmentedTextEditing::handleKey(
                *this, *m_mirror, event, [this](QKeyEvent *key) { QPlainTextEdit::keyPressEvent(key); }, remove))
            return;
        QPlainTextEdit::keyPressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        QPlainTextEdit::mouseMoveEvent(event);
        const bool overLink = !m_owner->claimLinks().isEmpty()
                              && m_owner->linkAt(trueOffsetAt(event->position().toPoint()));
        viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && !m_owner->claimLinks().isEmpty()) {
            const int at = trueOffsetAt(event->position().toPoint());
            if (m_owner->linkAt(at) && m_owner->handleLinkClick(at)) {
                event->accept();
                return;
            }
        }
        QPlainTextEdit::mousePressEvent(event);
    }

private:
    FastTextView *m_owner;
    DocumentTextMirror *m_mirror = nullptr;
    WindowedTextEditing *m_windowed = nullptr;
};

QString fontKey(const QFont &font)
{
    return font.key();
}

} // namespace

FastTextView::FastTextView(const QString &text, const Options &options, ThemeManager *themeManager,
                           SettingsManager *settingsManager, QWidget *parent)
    : QWidget(parent),
      m_themeManager(themeManager),
      m_settingsManager(settingsManager),
      m_syntax(options.syntax),
      m_dataType(options.dataType),
      m_autoIndentOnNewline(options.autoIndentOnNewline),
      m_sizedToInterface(options.sizedToInterface)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *edit = new FastTextEdit(this);
    m_textView = edit;
    layout->addWidget(m_textView);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setLineWrapMode(options.wrapsLines ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m_textView->setUndoRedoEnabled(true);

    m_mirror = new DocumentTextMirror(m_textView->document(), this);
    m_mirror->setSegmentsLongLines(true);
    m_mirror->setAllowsWindow(true);
    edit->setMirror(m_mirror);
    m_scrolling = new WindowedScrolling(*m_textView, *m_mirror, edit->windowedEditing(),
                                        [edit] { return edit->visibleCharacterRange(); }, this);
    layout->addWidget(m_scrolling->bar());
    // A new text places itself.
    m_scrolling->isSuppressed = [this] { return m_isUpdating; };
    m_scrolling->onWindowMoved = [this] {
        updateExtraSelections();
        if (m_highlighter)
            m_highlighter->documentWindowMoved();
    };
    connect(m_mirror, &DocumentTextMirror::editedOutsideDocument, this, &FastTextView::textDidChange);
    m_editable = options.isEditable;
    m_isUpdating = true;
    replaceDocumentText(text);
    m_isUpdating = false;
    m_committedText = TextSnapshot(text);
    applyEditable();

    const QFont font = effectiveFont();
    m_textView->setFont(font);
    if (const auto grammar = grammarForSyntax(m_syntax)) {
        m_highlighter = new TreeSitterHighlighter(*grammar, m_mirror, this);
        m_highlighter->setVisibleRangeProvider([edit] { return edit->visibleCharacterRange(); });
        auto visibleMayChange = [this] { m_highlighter->visibleRangeMayHaveChanged(); };
        connect(m_textView->verticalScrollBar(), &QScrollBar::valueChanged, this, visibleMayChange);
        connect(m_textView, &QPlainTextEdit::updateRequest, this,
                [visibleMayChange](const QRect &, int dy) {
                    if (dy != 0)
                        visibleMayChange();
                });
    }
    m_textView->setFont(font);
    applyAppearance(true);

    connect(m_textView, &QPlainTextEdit::textChanged, this, &FastTextView::textDidChange);
    if (m_themeManager)
        connect(m_themeManager, &ThemeManager::themeChanged, this, [this] { applyAppearance(true); });
    if (m_settingsManager)
        connect(m_settingsManager, &SettingsManager::settingsChanged, this, [this] { applyAppearance(true); });
    if (m_dataType == TextDataType::jwt)
        applyLinks();
}

FastTextView::~FastTextView()
{
    // The highlighter reads the mirror; it goes first.
    delete m_highlighter;
    m_highlighter = nullptr;
}

std::optional<TreeSitterGrammars::Syntax> FastTextView::grammarForSyntax(const QString &syntax)
{
    using Syntax = TreeSitterGrammars::Syntax;
    if (syntax == u"json")
        return Syntax::JSON;
    if (syntax == u"yaml")
        return Syntax::YAML;
    if (syntax == u"xml" || syntax == u"html")
        return Syntax::HTML;
    if (syntax == u"toml")
        return Syntax::TOML;
    if (syntax == u"markdown")
        return Syntax::Markdown;
    return std::nullopt;
}

const Theme &FastTextView::currentTheme() const
{
    return m_themeManager ? m_themeManager->theme() : Theme::light();
}

QFont FastTextView::effectiveFont() const
{
    QFont font;
    if (m_settingsManager) {
        font = m_settingsManager->effectiveFont();
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(SettingsManager::kDefaultFontSize);
    }
    if (m_sizedToInterface)
        font.setPointSizeF(sizedToInterface(font.pointSizeF()));
    return font;
}

double FastTextView::sizedToInterface(double editorSize)
{
    const double interfaceSize = QApplication::font().pointSizeF();
    if (interfaceSize <= 0 || editorSize <= 0)
        return editorSize;
    return editorSize * interfaceSize / SettingsManager::kDefaultFontSize;
}

HighlightTheme FastTextView::highlighterTheme() const
{
    // The highlighter's fonts are the text's own font, so that runs carry colours only.
    const double size = m_sizedToInterface ? effectiveFont().pointSizeF()
        : m_settingsManager                ? m_settingsManager->editorFontSize()
                                           : SettingsManager::kDefaultFontSize;
    const std::optional<QString> family = m_settingsManager ? std::optional<QString>(m_settingsManager->editorFontFamily())
                                                            : std::nullopt;
    return currentTheme().toHighlightTheme(size, family);
}

QColor FastTextView::textColor() const
{
    const HighlightTheme theme = highlighterTheme();
    return theme.colors.value(QStringLiteral("plain"), Theme::platformTextColor());
}

QColor FastTextView::backgroundColor() const
{
    if (m_settingsManager)
        return m_settingsManager->effectiveBackgroundColor(currentTheme());
    return palette().color(QPalette::Base);
}

void FastTextView::applyAppearance(bool restyle)
{
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Text, textColor());
    palette.setColor(QPalette::Base, backgroundColor());
    m_textView->setPalette(palette);
    m_textView->viewport()->setAutoFillBackground(true);
    if (!restyle)
        return;
    // A widget is not rebuilt when the theme or the font changes, so the view restyles
    // itself: a theme counts as changed only when its name does.
    const QString themeName = currentTheme().name;
    const QFont font = effectiveFont();
    const QString key = fontKey(font);
    if (key != m_appliedFontKey && !m_appliedFontKey.isEmpty())
        m_textView->setFont(font);
    if (m_highlighter && (themeName != m_appliedThemeName || key != m_appliedFontKey))
        m_highlighter->setTheme(highlighterTheme());
    m_appliedThemeName = themeName;
    m_appliedFontKey = key;
    if (m_dataType == TextDataType::jwt)
        updateExtraSelections();
}

void FastTextView::setText(const QString &text)
{
    if (m_isDidChangeText || m_committedText.equals(text))
        return;
    m_isUpdating = true;
    replaceDocumentText(text);
    m_isUpdating = false;
    applyEditable();
    m_liveText.reset();
    m_committedText = TextSnapshot(text);
    m_textWriteScheduled = false;
    if (m_dataType == TextDataType::jwt)
        applyLinks();
    else
        updateExtraSelections();
}

QString FastTextView::text() const
{
    if (!m_liveText)
        m_liveText = m_mirror->snapshot().toString();
    return *m_liveText;
}

void FastTextView::setOnTextChange(std::function<void(const QString &)> callback)
{
    m_onTextChange = std::move(callback);
}

void FastTextView::textDidChange()
{
    if (m_mirror->isMovingWindow())
        return;
    m_liveText.reset();
    m_scrolling->sync();
    if (m_isUpdating || m_textWriteScheduled)
        return;
    m_textWriteScheduled = true;
    QPointer<FastTextView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_textWriteScheduled)
            return;
        self->m_textWriteScheduled = false;
        self->m_isDidChangeText = true;
        self->m_committedText = self->m_mirror->snapshot();
        if (self->m_onTextChange)
            self->m_onTextChange(self->text());
        if (self)
            self->m_isDidChangeText = false;
        if (self && self->m_dataType == TextDataType::jwt)
            self->applyLinks();
    });
}

void FastTextView::setEditable(bool editable)
{
    m_editable = editable;
    applyEditable();
}

bool FastTextView::isEditable() const
{
    return m_editable;
}

void FastTextView::replaceDocumentText(const QString &text)
{
    m_mirror->replaceDocumentText(text);
    if (m_mirror->isWindowed()) {
        // A new text in a window starts at its top; the rest of the window follows a turn later.
        auto *edit = static_cast<FastTextEdit *>(m_textView);
        m_scrolling->forgetPlace();
        edit->windowedEditing().setTrueSelection({});
        m_textView->verticalScrollBar()->setValue(0);
        m_scrolling->sync();
        m_scrolling->scheduleCheck();
        return;
    }
    m_scrolling->sync();
}

void FastTextView::applyEditable()
{
    const bool readOnly = !m_editable;
    if (m_textView->isReadOnly() != readOnly)
        m_textView->setReadOnly(readOnly);
}

void FastTextView::setHighlightedRanges(const QList<HighlightedRange> &ranges)
{
    m_highlightedRanges = ranges;
    updateExtraSelections();
}

void FastTextView::setDataType(TextDataType dataType)
{
    if (dataType == m_dataType)
        return;
    m_dataType = dataType;
    if (m_dataType == TextDataType::jwt) {
        applyLinks();
    } else {
        m_links.clear();
        updateExtraSelections();
    }
}

void FastTextView::setAutoIndentOnNewline(bool enabled)
{
    m_autoIndentOnNewline = enabled;
}

void FastTextView::updateExtraSelections()
{
    QList<QTextEdit::ExtraSelection> selections;
    QTextDocument *document = m_textView->document();
    const qsizetype length = m_mirror->snapshot().length();
    // A windowed text shows the marks, or their parts, inside the window.
    const TextRange window = m_mirror->window();
    for (const HighlightedRange &mark : m_highlightedRanges) {
        if (mark.range.location < 0 || mark.range.length < 0 || mark.range.end() > length)
            continue;
        const TextRange held = mark.range.intersected(window);
        if (mark.range.length > 0 && held.isEmpty())
            continue;
        const TextRange shown = m_mirror->toDisplay(mark.range.length > 0 ? held : mark.range);
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document);
        selection.cursor.setPosition(int(shown.location));
        selection.cursor.setPosition(int(shown.end()), QTextCursor::KeepAnchor);
        selection.format.setBackground(mark.color);
        selections.append(selection);
    }
    if (m_dataType == TextDataType::jwt) {
        const HighlightTheme theme = highlighterTheme();
        const QColor underline = theme.colors.value(QStringLiteral("number"), Theme::platformTextColor());
        for (const JWTClaimLinks::Link &link : m_links) {
            if (link.range.end() > length || link.range.intersected(window).isEmpty())
                continue;
            const TextRange shown = m_mirror->toDisplay(link.range.intersected(window));
            QTextEdit::ExtraSelection selection;
            selection.cursor = QTextCursor(document);
            selection.cursor.setPosition(int(shown.location));
            selection.cursor.setPosition(int(shown.end()), QTextCursor::KeepAnchor);
            selection.format.setUnderlineStyle(QTextCharFormat::DashUnderline);
            selection.format.setUnderlineColor(underline);
            selection.format.setAnchor(true);
            selection.format.setAnchorHref(link.value);
            selections.append(selection);
        }
    }
    m_textView->setExtraSelections(selections);
}

void FastTextView::applyLinks()
{
    m_links = JWTClaimLinks::links(text());
    updateExtraSelections();
}

const JWTClaimLinks::Link *FastTextView::linkAt(int position) const
{
    for (const JWTClaimLinks::Link &link : m_links) {
        if (position >= link.range.location && position < link.range.end())
            return &link;
    }
    return nullptr;
}

bool FastTextView::handleLinkClick(int position)
{
    const JWTClaimLinks::Link *link = linkAt(position);
    if (!link)
        return false;
    return JWTClaimLinks::handleClick(link->value, NotificationCenter::defaultCenter());
}

bool FastTextView::handleReturnKey()
{
    if (!m_autoIndentOnNewline || m_isApplyingAutoIndent)
        return false;
    const QTextCursor cursor = m_textView->textCursor();
    const QString indent = leadingIndentForLine(m_mirror->toTrue(cursor.selectionStart()), text());
    if (indent.isEmpty())
        return false;
    m_isApplyingAutoIndent = true;
    SegmentedTextEditing::insert(*m_textView, *m_mirror, u'\n' + indent);
    m_isApplyingAutoIndent = false;
    return true;
}

void FastTextView::setJumpRequest(const std::optional<TextJumpRequest> &request)
{
    if (!request || (m_lastJumpID && *m_lastJumpID == request->id))
        return;
    m_lastJumpID = request->id;
    jumpTo(request->line, request->column);
}

void FastTextView::jumpTo(int line, int column)
{
    const QString current = text();
    if (line < 1 || column < 1)
        return;
    const auto start = characterOffset(line, current);
    if (!start)
        return;
    const qsizetype target = std::min<qsizetype>(*start + column - 1, current.size());
    if (m_mirror->isWindowed()) {
        static_cast<FastTextEdit *>(m_textView)->windowedEditing().select({target, 0});
        m_textView->ensureCursorVisible();
        return;
    }
    QTextCursor cursor = m_textView->textCursor();
    cursor.setPosition(int(m_mirror->toDisplay(target)));
    m_textView->setTextCursor(cursor);
    m_textView->ensureCursorVisible();
}

std::optional<qsizetype> FastTextView::characterOffset(int line, QStringView text)
{
    return TextLines::platformLineStart(line, text);
}

QString FastTextView::leadingIndentForLine(qsizetype offset, QStringView text)
{
    return TextLines::leadingIndentation(text, offset);
}

#include "FastTextView.moc"
