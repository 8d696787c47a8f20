#include "Components/MarkdownRendering/MarkdownRenderQueue.h"

#include "Components/MarkdownRendering/MarkdownRenderer.h"
#include "Platform/SerialQueue.h"

#include <QPointer>
#include <QThreadPool>
#include <QTimer>

MarkdownRenderQueue::MarkdownRenderQueue(QObject *parent) : QObject(parent) { }

MarkdownRenderQueue::~MarkdownRenderQueue() = default;

void MarkdownRenderQueue::request(const QString &markdown)
{
    m_pending = markdown;
    m_hasPending = true;
    if (m_running || m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &MarkdownRenderQueue::startNext);
}

void MarkdownRenderQueue::startNext()
{
    m_scheduled = false;
    if (!m_hasPending || m_running)
        return;
    m_hasPending = false;
    m_running = true;
    ++m_renderCount;
    QPointer<MarkdownRenderQueue> self(this);
    QThreadPool::globalInstance()->start([self, markdown = std::move(m_pending)] {
        QString body = MarkdownRenderer::renderBody(markdown);
        runOnMainThread([self, body = std::move(body)] {
            if (self)
                self->finished(body);
        });
    });
    m_pending.clear();
}

void MarkdownRenderQueue::finished(const QString &bodyHTML)
{
    m_running = false;
    // A newer text waits: it goes next, and this result still shows meanwhile.
    if (m_hasPending) {
        m_scheduled = true;
        QTimer::singleShot(0, this, &MarkdownRenderQueue::startNext);
    }
    Q_EMIT rendered(bodyHTML);
}
