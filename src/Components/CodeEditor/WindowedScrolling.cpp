#include "Components/CodeEditor/WindowedScrolling.h"

#include "Components/CodeEditor/DocumentTextMirror.h"
#include "Components/CodeEditor/WindowedTextEditing.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

WindowedScrolling::WindowedScrolling(QPlainTextEdit &view, DocumentTextMirror &mirror, WindowedTextEditing &editing,
                                     std::function<TextRange()> visible, QObject *parent)
    : QObject(parent), m_view(view), m_mirror(mirror), m_editing(editing), m_visible(std::move(visible))
{
    m_bar = new QScrollBar(Qt::Vertical);
    m_bar->hide();
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_isSyncing)
            scrollTo(qsizetype(value) * scale());
    });
    m_checkTimer.setSingleShot(true);
    m_checkTimer.setInterval(0);
    connect(&m_checkTimer, &QTimer::timeout, this, &WindowedScrolling::maintain);
    connect(&view, &QPlainTextEdit::cursorPositionChanged, this, &WindowedScrolling::scheduleCheck);
    connect(view.verticalScrollBar(), &QScrollBar::valueChanged, this, &WindowedScrolling::scheduleCheck);
    connect(&mirror, &DocumentTextMirror::aboutToMoveWindow, this, [this] {
        const TextRange shown = m_visible();
        if (shown.length > 0)
            m_topBeforeMove = shown.location;
    });
    connect(&mirror, &DocumentTextMirror::windowMoved, this, &WindowedScrolling::windowDidMove);
    connect(&mirror, &DocumentTextMirror::lineCountKnown, this, &WindowedScrolling::scheduleCheck);
}

qsizetype WindowedScrolling::scale() const
{
    return std::max<qsizetype>(1, m_mirror.snapshot().length() / (INT_MAX / 2) + 1);
}

void WindowedScrolling::scheduleCheck()
{
    if (m_mirror.isWindowed() && !m_checkTimer.isActive())
        m_checkTimer.start();
}

void WindowedScrolling::maintain()
{
    if (!m_mirror.isWindowed())
        return;
    const TextRange shown = m_visible();
    sync();
    // Nothing on screen (a hidden view) says nothing about where the window should be.
    if (shown.length <= 0 || !m_mirror.wantsWindowMove(shown))
        return;
    // A new text's lines and cuts are still being counted: the window waits for them, not the
    // view (their count schedules this check again).
    if (m_mirror.isIndexing())
        return;
    m_editing.moveWindow(shown.location + shown.length / 2);
}

void WindowedScrolling::windowDidMove()
{
    if (isSuppressed && isSuppressed())
        return;
    // The view shows what it showed; the caller of a jump scrolls on from there.
    if (const std::optional<qsizetype> top = std::exchange(m_topBeforeMove, std::nullopt))
        m_editing.scrollToOffset(*top);
    if (onWindowMoved)
        onWindowMoved();
    sync();
}

void WindowedScrolling::scrollTo(qsizetype offset)
{
    if (!m_mirror.isWindowed())
        return;
    const TextRange shown = m_visible();
    const TextRange wanted{offset, std::max<qsizetype>(1, shown.length)};
    const TextRange window = m_mirror.window();
    if (offset < window.location || wanted.end() > window.end() || m_mirror.wantsWindowMove(wanted)) {
        m_editing.moveWindow(offset + wanted.length / 2);
        m_topBeforeMove.reset();
    }
    m_editing.scrollToOffset(offset);
}

void WindowedScrolling::sync()
{
    const bool windowed = m_mirror.isWindowed();
    if (m_bar->isHidden() == windowed) {
        m_bar->setVisible(windowed);
        m_view.setVerticalScrollBarPolicy(windowed ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        if (onBarVisibilityChange)
            onBarVisibilityChange();
    }
    if (!windowed)
        return;
    const qsizetype length = m_mirror.snapshot().length();
    const qsizetype unit = scale();
    const TextRange shown = m_visible();
    const qreal lineHeight = std::max<qreal>(1, m_view.fontMetrics().lineSpacing());
    const int rows = std::max(1, int(m_view.viewport()->height() / lineHeight));
    m_isSyncing = true;
    m_bar->setRange(0, int(std::max<qsizetype>(0, length - shown.length) / unit));
    m_bar->setPageStep(std::max(1, int(shown.length / unit)));
    m_bar->setSingleStep(std::max(1, int(shown.length / unit / rows)));
    // A dragged thumb stays under the pointer.
    if (!m_bar->isSliderDown())
        m_bar->setValue(int(shown.location / unit));
    m_isSyncing = false;
}

double WindowedScrolling::progress() const
{
    const int span = m_bar->maximum() - m_bar->minimum();
    return span <= 0 ? 0 : std::clamp(double(m_bar->value() - m_bar->minimum()) / span, 0.0, 1.0);
}

void WindowedScrolling::applyProgress(double progress)
{
    m_bar->setValue(m_bar->minimum()
                    + int(std::lround(std::clamp(progress, 0.0, 1.0) * (m_bar->maximum() - m_bar->minimum()))));
}
