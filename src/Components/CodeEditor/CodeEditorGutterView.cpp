#include "Components/CodeEditor/CodeEditorGutterView.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <cmath>

CodeEditorGutterView::CodeEditorGutterView(QWidget *parent)
    : QWidget(parent),
      m_backgroundColor(palette().color(QPalette::Base)),
      m_textColor(palette().color(QPalette::PlaceholderText)),
      m_font(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
    m_font.setPointSizeF(11);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CodeEditorGutterView::configure(QPlainTextEdit *textView, const QFont &font, const QColor &backgroundColor)
{
    const bool sameView = m_textView == textView;
    m_textView = textView;
    updateAppearance(font, backgroundColor);
    updateLineCount();
    if (!sameView) {
        disconnect(m_updateConnection);
        // Scrolling and every repaint of the text reach the gutter here.
        if (textView)
            m_updateConnection = connect(textView, &QPlainTextEdit::updateRequest, this,
                                         [this](const QRect &rect, int dy) {
                                             // Typing repaints a band of lines; scrolling all of it.
                                             if (dy != 0 || !m_textView) {
                                                 update();
                                                 return;
                                             }
                                             // A repaint inside lines that stay where they were (a
                                             // typed character, the caret blinking) leaves every
                                             // number as it is. A line that changes height repaints
                                             // everything below it, so it never looks like this.
                                             if (rect.height() < m_textView->viewport()->height()
                                                 && m_paintedPlacement == TextViewPlacement::of(*m_textView))
                                                 return;
                                             update(0, rect.y() + viewportOffset(), width(), rect.height());
                                         });
    }
}

void CodeEditorGutterView::updateAppearance(const QFont &font, const QColor &backgroundColor)
{
    const int previous = preferredWidth();
    m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_font.setPointSizeF(std::max(font.pointSizeF() - 2, 10.0));
    m_backgroundColor = backgroundColor;
    update();
    reportWidthChange(previous);
}

void CodeEditorGutterView::setLineNumberColor(const QColor &color)
{
    m_textColor = color;
    update();
}

void CodeEditorGutterView::updateLineCount()
{
    const int previous = preferredWidth();
    // One block per source line: the document's block count is the line count, at no cost.
    const int count = lineCountProvider ? std::max(1, lineCountProvider())
                      : m_textView      ? std::max(1, m_textView->document()->blockCount())
                                        : 1;
    const bool wasEstimate = m_needsLineCountCorrection;
    m_needsLineCountCorrection = false;
    if (count == m_lineCount && !wasEstimate)
        return; // the numbers on screen follow the text's own repaints
    m_lineCount = count;
    update();
    reportWidthChange(previous);
}

void CodeEditorGutterView::estimateLineCount(qsizetype length)
{
    const int previous = preferredWidth();
    m_lineCount = static_cast<int>(std::max<qsizetype>(1, length / 40));
    m_needsLineCountCorrection = true;
    update();
    reportWidthChange(previous);
}

int CodeEditorGutterView::viewportOffset() const
{
    if (!m_textView)
        return 0;
    const QWidget *viewport = m_textView->viewport();
    // Side by side in one parent, the usual case, the offset needs no mapping through windows.
    if (m_textView->parentWidget() == parentWidget())
        return m_textView->y() + viewport->y() - y();
    return viewport->mapTo(window(), QPoint()).y() - mapTo(window(), QPoint()).y();
}

void CodeEditorGutterView::reportWidthChange(int previousWidth)
{
    if (std::abs(preferredWidth() - previousWidth) > 0 && onPreferredWidthChange)
        onPreferredWidthChange();
}

int CodeEditorGutterView::preferredWidth() const
{
    const int digits = std::max(4, static_cast<int>(QString::number(m_lineCount).size()));
    const QFontMetricsF metrics(m_font);
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(QString(digits, u'8')) + 2 * horizontalPadding));
}

QSize CodeEditorGutterView::sizeHint() const
{
    return {preferredWidth(), 0};
}

void CodeEditorGutterView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.fillRect(dirty, m_backgroundColor);
    // The line's colour is read from the palette at each paint, so an appearance switch shows.
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawLine(QPointF(width() - 0.5, dirty.top()), QPointF(width() - 0.5, dirty.bottom() + 1));
    m_lastDrawn.clear();
    m_paintedPlacement.reset();

    QPlainTextEdit *view = m_textView;
    if (!view)
        return;
    if (m_needsLineCountCorrection) {
        m_needsLineCountCorrection = false;
        QPointer<CodeEditorGutterView> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->updateLineCount();
        });
    }
    QWidget *viewport = view->viewport();
    if (viewport->width() <= 1)
        return;
    const int offset = viewportOffset();
    painter.setFont(m_font);
    painter.setPen(m_textColor);
    const QFontMetrics metrics(m_font);

    auto drawNumber = [&](int number, int y, int lineHeight) {
        const QString label = QString::number(number);
        const int textWidth = metrics.horizontalAdvance(label);
        const int textY = y + std::max(0, (lineHeight - metrics.height()) / 2) + verticalTextAdjustment;
        painter.drawText(width() - textWidth - horizontalPadding, textY + metrics.ascent(), label);
        m_lastDrawn.append({number, y});
    };

    m_paintedPlacement = TextViewPlacement::of(*view);
    if (lineProvider) {
        for (const VisibleLine &line : lineProvider()) {
            const int y = line.top + offset;
            if (dirty.bottom() >= y && dirty.top() <= y + line.height)
                drawNumber(line.number, y, line.height);
        }
        return;
    }
    // Blocks are source lines; a block's first line is where its number goes.
    QTextBlock block = view->cursorForPosition(QPoint(0, 0)).block();
    int number = block.blockNumber() + 1;
    while (block.isValid()) {
        if (block.isVisible()) {
            QTextCursor start(block);
            const QRect line = view->cursorRect(start);
            const int y = line.top() + offset;
            if (line.top() > viewport->height())
                break;
            if (dirty.bottom() >= y && dirty.top() <= y + line.height())
                drawNumber(number, y, line.height());
        }
        block = block.next();
        ++number;
    }
}
