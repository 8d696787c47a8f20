#pragma once

#include "Components/CodeEditor/CodeEditorBridge.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractScrollArea;

// An invisible widget a tool places inside a scrolling view it does not own (the Markdown
// preview): it reports the user's scrolling of that view as a fraction from 0 to 1, and hands
// the tool a ScrollPositionBridge through which the tool scrolls it to a fraction. With the
// code editor's bridge this keeps an editor and its preview at the same relative place.
//
// Only the user's scrolling is reported (each step while dragging or wheeling, and once more
// when a drag ends); a scroll asked through the bridge reports nothing, and a request within
// 0.001 of the current place is not carried out, so two views that follow each other come to
// rest. Clicks pass through it.
class ScrollPositionObserver final : public QWidget
{
    Q_OBJECT
public:
    using BridgeReady = std::function<void(std::shared_ptr<ScrollPositionBridge>)>;
    using ProgressChange = std::function<void(double)>;
    static constexpr double tolerance = 0.001;

    ScrollPositionObserver(BridgeReady onBridgeReady, ProgressChange onProgressChange, QWidget *parent = nullptr);
    ~ScrollPositionObserver() override;

    // The update: new callbacks take effect at once; on the next turn the observer looks
    // again for its enclosing scrolling view (it may have been moved into one).
    void setCallbacks(BridgeReady onBridgeReady, ProgressChange onProgressChange);
    void updateView();

    [[nodiscard]] QAbstractScrollArea *scrollView() const { return m_scrollView; }
    [[nodiscard]] bool isApplyingTarget() const { return m_isApplyingTarget; }

    // The bridge's operation.
    void applyScrollProgress(double progress);

private:
    class Bridge;

    void connectToEnclosingScrollView();
    void disconnectScrollView();
    void scrollViewDidChange();

    BridgeReady m_onBridgeReady;
    ProgressChange m_onProgressChange;
    QPointer<QAbstractScrollArea> m_scrollView;
    QList<QMetaObject::Connection> m_connections;
    std::shared_ptr<Bridge> m_bridge;
    bool m_isApplyingTarget = false;
    bool m_userAction = false;
};
