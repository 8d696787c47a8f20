#include "Components/MarkdownRendering/MarkdownRenderQueue.h"

#include "Components/MarkdownRendering/MarkdownRenderer.h"
#include "Platform/SerialQueue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

MarkdownRenderQueue::MarkdownRenderQueue(QObject *parent) : QObject(parent) { }

MarkdownRenderQueue::~MarkdownRenderQueue() = default;

QString MarkdownRenderQueue::scriptLiteral(const QString &text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[...]" without its brackets.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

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
    QThreadPool::globalInstance()->start([self, markdown = std::move(m_pending), quote = m_quotesForScript] {
        QString body = MarkdownRenderer::renderBody(markdown);
        QString literal = quote ? scriptLiteral(body) : QString();
        runOnMainThread([self, body = std::move(body), literal = std::move(literal)] {
            if (self)
                self->finished(body, literal);
        });
    });
    m_pending.clear();
}

void MarkdownRenderQueue::finished(const QString &bodyHTML, const QString &scriptLiteral)
{
    m_running = false;
    // A newer text waits: it goes next, and this result still shows meanwhile.
    if (m_hasPending) {
        m_scheduled = true;
        QTimer::singleShot(0, this, &MarkdownRenderQueue::startNext);
    }
    Q_EMIT rendered(bodyHTML, scriptLiteral);
}
