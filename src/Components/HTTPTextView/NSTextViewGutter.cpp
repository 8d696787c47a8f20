#include "Components/HTTPTextView/NSTextViewGutter.h"

#include "Components/TextPatterns/TextLines.h"
#include "Extensions/SystemColors.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>

NSTextViewGutter::NSTextViewGutter(QPlainTextEdit *textView, QWidget *parent)
    : QWidget(parent ? parent : textView), m_textView(textView)
{
    m_separatorColor = SystemColors::separator(palette());
    if (textView) {
        m_font = textView->font();
    } else {
        m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        m_font.setPointSizeF(11);
    }
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (textView)
        connect(textView, &QPlainTextEdit::updateRequest, this, [this] { update(); });
}

void NSTextViewGutter::setRuleThickness(qreal thickness)
{
    if (thickness == m_ruleThickness)
        return;
    m_ruleThickness = thickness;
    if (onThicknessChange)
        onThicknessChange(thickness);
    update();
}

void NSTextViewGutter::updateBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void NSTextViewGutter::setGutterFont(const QFont &font)
{
    m_font = font;
    update();
}

int NSTextViewGutter::lineCount(QStringView text)
{
    return TextLines::lineCount(text);
}

qreal NSTextViewGutter::numberWidth(int lineCount) const
{
    return QFontMetricsF(m_font).horizontalAdvance(QString::number(lineCount));
}

void NSTextViewGutter::updateThickness(int lineCount)
{
    const qreal wanted = numberWidth(lineCount) + 2 * padding + (m_accessories.isEmpty() ? 0 : playButtonWidth);
    if (std::abs(m_ruleThickness - wanted) > 5)
        setRuleThickness(wanted);
}

void NSTextViewGutter::updateThicknessForAccessories()
{
    if (!m_textView)
        return;
    const int count = lineCount(m_textView->document()->toRawText());
    setRuleThickness(numberWidth(count) + 2 * padding + (m_accessories.isEmpty() ? 0 : playButtonWidth));
}

void NSTextViewGutter::addAccessory(int line, const QIcon &image, std::function<void()> action)
{
    auto *button = new QToolButton(this);
    button->setIcon(image);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    button->setProperty("line", line);
    button->hide();
    connect(button, &QToolButton::clicked, this, [this, button] { accessoryClicked(button); });
    m_accessories.insert(line, button);
    m_actions.insert(line, std::move(action));
    update();
}

void NSTextViewGutter::removeAccessory(int line)
{
    if (QToolButton *button = m_accessories.take(line))
        button->deleteLater();
    m_actions.remove(line);
    update();
}

void NSTextViewGutter::removeAllAccessories()
{
    for (QToolButton *button : std::as_const(m_accessories))
        button->deleteLater();
    m_accessories.clear();
    m_actions.clear();
    update();
}

void NSTextViewGutter::shiftAccessories(int atLine, int offset)
{
    QMap<int, QToolButton *> accessories;
    QMap<int, std::function<void()>> actions;
    for (auto it = m_accessories.cbegin(); it != m_accessories.cend(); ++it) {
        const int line = it.key();
        const int moved = line < atLine ? line : std::max(1, line + offset);
        it.value()->setProperty("line", moved);
        accessories.insert(moved, it.value());
        if (m_actions.contains(line))
            actions.insert(moved, m_actions.value(line));
    }
    // A button that landed on a line already holding one is dropped with its action; the
    // view rebuilds the buttons shortly after such an edit.
    for (QToolButton *button : std::as_const(m_accessories)) {
        if (!accessories.values().contains(button))
            button->deleteLater();
    }
    m_accessories = std::move(accessories);
    m_actions = std::move(actions);
    update();
}

void NSTextViewGutter::accessoryClicked(QToolButton *button)
{
    const int line = button->property("line").toInt();
    if (const auto it = m_actions.constFind(line); it != m_actions.constEnd() && *it)
        (*it)();
}

void NSTextViewGutter::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    m_lastDrawn.clear();
    if (!m_textView)
        return;
    QTextDocument *document = m_textView->document();
    const qsizetype length = document->characterCount() - 1;
    if (length != m_cachedTextLength) {
        m_cachedTextLength = length;
        m_cachedLineCount = lineCount(document->toRawText());
        updateThickness(m_cachedLineCount);
    }
    // The widget is the thickness rounded up to whole pixels; the fill covers that last sliver
    // too, which an opaque widget would otherwise leave unpainted.
    painter.fillRect(QRectF(0, dirty.top(), std::max<qreal>(m_ruleThickness, width()), dirty.height()),
                     m_backgroundColor);
    painter.setPen(QPen(m_separatorColor, 1));
    painter.drawLine(QPointF(m_ruleThickness - 0.5, dirty.top()), QPointF(m_ruleThickness - 0.5, dirty.bottom() + 1));

    const qreal numberRight = m_ruleThickness - (m_accessories.isEmpty() ? 0 : playButtonWidth);
    painter.setFont(m_font);
    // From the palette of the moment: the numbers follow a live appearance switch.
    painter.setPen(SystemColors::secondaryLabel(palette()));
    const QFontMetricsF metrics(m_font);

    // Buttons are shown only on the lines drawn now; hiding and showing each one again would
    // make the gutter paint itself anew, endlessly.
    QList<QToolButton *> shown;
    // The visible lines: from the one at the top of the text view's viewport downwards. An
    // empty text has no line to number.
    const int viewportTop = m_textView->viewport()->y() - y();
    const int height = m_textView->viewport()->height();
    QTextBlock block = length > 0 ? m_textView->cursorForPosition(QPoint(0, 0)).block() : QTextBlock();
    while (block.isValid()) {
        QTextCursor cursor(block);
        const QRect caret = m_textView->cursorRect(cursor);
        const qreal top = caret.top() + viewportTop;
        if (caret.top() > height)
            break;
        const qreal lineHeight = block.layout() && block.layout()->lineCount() > 0
                                     ? block.layout()->lineAt(0).height()
                                     : caret.height();
        const int number = block.blockNumber() + 1;
        if (top + lineHeight >= dirty.top() && top <= dirty.bottom() + 1) {
            const QString digits = QString::number(number);
            const qreal x = numberRight - metrics.horizontalAdvance(digits) - padding;
            painter.drawText(QPointF(x, top + metrics.ascent()), digits);
            m_lastDrawn.append({number, top, x + metrics.horizontalAdvance(digits)});
        }
        // Placed by the visible lines, not the dirty ones: a repaint of one button's spot
        // must not hide the others.
        if (QToolButton *button = m_accessories.value(number); button && top + lineHeight >= 0) {
            button->setGeometry(int(m_ruleThickness - playButtonWidth), int(top + (lineHeight - 16) / 2), 16, 16);
            shown.append(button);
        }
        block = block.next();
    }
    for (QToolButton *button : std::as_const(m_accessories))
        button->setVisible(shown.contains(button));
}
