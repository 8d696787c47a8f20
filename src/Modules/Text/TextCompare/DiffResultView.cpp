#include "Modules/Text/TextCompare/DiffResultView.h"

#include "Extensions/SystemColors.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int kLineSpacing = 5;
constexpr int kTextMargin = 4;

} // namespace

DiffResultView::DiffResultView(QWidget *parent) : QAbstractScrollArea(parent)
{
    m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_font.setPointSizeF(kFontSize);
    m_font.setWeight(QFont::Normal);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::IBeamCursor);
}

int DiffResultView::linePitch() const
{
    return kFontSize + 7 + kLineSpacing;
}

void DiffResultView::setResult(std::shared_ptr<const TextDiffResult> result)
{
    m_result = std::move(result);
    m_anchor = m_cursor = -1;
    updateScrollBars();
    viewport()->update();
}

void DiffResultView::updateScrollBars()
{
    const qsizetype lines = m_result ? m_result->lineCount() : 0;
    const int pitch = linePitch();
    const qint64 contentHeight = qint64(lines) * pitch + 2 * kTextMargin;
    const int pageLines = std::max(1, viewport()->height() / pitch);
    // The vertical bar steps in lines, so a million-line result stays within its range.
    verticalScrollBar()->setRange(0, int(std::max<qint64>(0, lines - pageLines + (contentHeight > viewport()->height() ? 1 : 0))));
    verticalScrollBar()->setPageStep(pageLines);
    verticalScrollBar()->setSingleStep(1);
    const QFontMetrics metrics(m_font);
    const int contentWidth = m_result ? int(std::min<qint64>(qint64(m_result->longestLineLength()) * metrics.horizontalAdvance(u'M') + 2 * kTextMargin, 1 << 24)) : 0;
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(metrics.horizontalAdvance(u'M') * 4);
}

void DiffResultView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void DiffResultView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        viewport()->update();
}

qsizetype DiffResultView::lineAt(int y) const
{
    if (!m_result || m_result->lineCount() == 0)
        return -1;
    const qsizetype line = verticalScrollBar()->value() + (y - kTextMargin) / linePitch();
    return std::clamp<qsizetype>(line, 0, m_result->lineCount() - 1);
}

void DiffResultView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    if (!m_result)
        return;
    const bool isDark = SystemColors::isDark(palette());
    const QColor textColor = palette().color(QPalette::Text);
    QColor selection = palette().color(QPalette::Highlight);
    selection.setAlphaF(0.35f);
    painter.setFont(m_font);
    const QFontMetrics metrics(m_font);
    const int pitch = linePitch();
    const int baselineOffset = (pitch - metrics.height()) / 2 + metrics.ascent();
    const int x0 = kTextMargin - horizontalScrollBar()->value();
    const qsizetype first = verticalScrollBar()->value();
    const qsizetype last = std::min(m_result->lineCount(), first + viewport()->height() / pitch + 2);
    const qsizetype selectedFrom = std::min(m_anchor, m_cursor);
    const qsizetype selectedTo = std::max(m_anchor, m_cursor);
    for (qsizetype index = first; index < last; ++index) {
        const int top = kTextMargin + int(index - first) * pitch;
        const DiffStyledText line = m_result->line(index);
        int x = x0;
        qsizetype at = 0;
        for (qsizetype r = 0; r < line.runs.size(); ++r) {
            const DiffStyledRun &run = line.runs[r];
            QString text = line.text.mid(at, run.length);
            at += run.length;
            const bool endsLine = text.endsWith(u'\n');
            if (endsLine)
                text.chop(1);
            const int width = metrics.horizontalAdvance(text);
            const QColor background = TextCompareDiff::backgroundColor(run.background, isDark);
            // A line's last colour reaches to the right edge, as a marked line does in a diff.
            const int fill = endsLine && r == line.runs.size() - 1 ? std::max(width, viewport()->width() - x) : width;
            if (background.alpha() > 0)
                painter.fillRect(QRect(x, top, fill, pitch), background);
            if (!text.isEmpty()) {
                painter.setPen(textColor);
                painter.drawText(x, top + baselineOffset, text);
            }
            x += width;
        }
        if (m_anchor >= 0 && index >= selectedFrom && index <= selectedTo)
            painter.fillRect(QRect(0, top, viewport()->width(), pitch), selection);
    }
}

void DiffResultView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype line = lineAt(int(event->position().y()));
    if (line < 0)
        return;
    if (!(event->modifiers() & Qt::ShiftModifier) || m_anchor < 0)
        m_anchor = line;
    m_cursor = line;
    viewport()->update();
}

void DiffResultView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_anchor < 0)
        return;
    const int y = int(event->position().y());
    if (y < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    else if (y > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
    m_cursor = lineAt(y);
    viewport()->update();
}

void DiffResultView::selectAll()
{
    if (!m_result || m_result->lineCount() == 0)
        return;
    m_anchor = 0;
    m_cursor = m_result->lineCount() - 1;
    viewport()->update();
}

QString DiffResultView::selectedText() const
{
    if (!m_result)
        return {};
    if (m_anchor < 0)
        return m_result->lines(0, m_result->lineCount()).text;
    return m_result->lines(std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor) + 1).text;
}

void DiffResultView::copySelection() const
{
    QApplication::clipboard()->setText(selectedText());
}

void DiffResultView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void DiffResultView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copy"), this, &DiffResultView::copySelection);
    menu.addAction(QStringLiteral("Select All"), this, &DiffResultView::selectAll);
    menu.exec(event->globalPos());
}
