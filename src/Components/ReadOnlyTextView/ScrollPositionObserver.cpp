#include "Components/ReadOnlyTextView/ScrollPositionObserver.h"

#include "Components/TextViews/NormalizedScrollPosition.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>

// The bridge outlives the observer safely: once the observer is gone it does nothing.
class ScrollPositionObserver::Bridge final : public ScrollPositionBridge
{
public:
    explicit Bridge(ScrollPositionObserver *owner) : m_owner(owner) {}
    void applyScrollProgress(double progress) override
    {
        if (m_owner)
            m_owner->applyScrollProgress(progress);
    }

private:
    QPointer<ScrollPositionObserver> m_owner;
};

ScrollPositionObserver::ScrollPositionObserver(BridgeReady onBridgeReady, ProgressChange onProgressChange,
                                               QWidget *parent)
    : QWidget(parent), m_onBridgeReady(std::move(onBridgeReady)), m_onProgressChange(std::move(onProgressChange))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    m_bridge = std::make_shared<Bridge>(this);
    QPointer<ScrollPositionObserver> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->connectToEnclosingScrollView();
        if (self->m_onBridgeReady)
            self->m_onBridgeReady(self->m_bridge);
    });
}

ScrollPositionObserver::~ScrollPositionObserver()
{
    disconnectScrollView();
}

void ScrollPositionObserver::setCallbacks(BridgeReady onBridgeReady, ProgressChange onProgressChange)
{
    m_onBridgeReady = std::move(onBridgeReady);
    m_onProgressChange = std::move(onProgressChange);
}

void ScrollPositionObserver::updateView()
{
    QPointer<ScrollPositionObserver> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->connectToEnclosingScrollView();
    });
}

void ScrollPositionObserver::connectToEnclosingScrollView()
{
    QAbstractScrollArea *found = nullptr;
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(ancestor)) {
            found = area;
            break;
        }
    }
    if (!found || found == m_scrollView)
        return; // none: any existing connection stays
    disconnectScrollView();
    m_scrollView = found;
    QScrollBar *bar = found->verticalScrollBar();
    // User actions (dragging, wheeling, paging) raise actionTriggered before the value moves.
    m_connections.append(connect(bar, &QScrollBar::actionTriggered, this, [this](int) {
        m_userAction = true;
        // The move follows at once, if at all; an action that moved nothing (a wheel at the
        // end) must not make a later scroll of the program's own look like the user's.
        QPointer<ScrollPositionObserver> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_userAction = false;
        });
    }));
    m_connections.append(connect(bar, &QScrollBar::valueChanged, this, [this](int) {
        if (!m_userAction && !(m_scrollView && m_scrollView->verticalScrollBar()->isSliderDown()))
            return;
        m_userAction = false;
        scrollViewDidChange();
    }));
    m_connections.append(connect(bar, &QScrollBar::sliderReleased, this, [this] { scrollViewDidChange(); }));
}

void ScrollPositionObserver::disconnectScrollView()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_scrollView = nullptr;
}

void ScrollPositionObserver::scrollViewDidChange()
{
    if (m_isApplyingTarget || !m_scrollView)
        return;
    if (m_onProgressChange)
        m_onProgressChange(NormalizedScrollPosition::progress(m_scrollView));
}

void ScrollPositionObserver::applyScrollProgress(double progress)
{
    if (!m_scrollView)
        return;
    if (std::abs(NormalizedScrollPosition::progress(m_scrollView) - progress) <= tolerance)
        return;
    m_isApplyingTarget = true;
    NormalizedScrollPosition::apply(progress, m_scrollView);
    QPointer<ScrollPositionObserver> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_isApplyingTarget = false;
    });
}
