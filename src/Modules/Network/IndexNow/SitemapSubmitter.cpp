#include "Modules/Network/IndexNow/SitemapSubmitter.h"

#include "Modules/Network/IndexNow/IndexNowDiagnostics.h"

#include "Services/HTTPTransport.h"
#include "Services/ServiceHosts.h"

QList<QStringList> chunkedURLs(const QStringList &list, qsizetype size)
{
    QList<QStringList> chunks;
    if (size <= 0)
        return chunks;
    chunks.reserve((list.size() + size - 1) / size);
    for (qsizetype start = 0; start < list.size(); start += size)
        chunks.append(list.mid(start, size));
    return chunks;
}

namespace {

// A JSON string, written straight into OUT: QJsonDocument would first build a tree of the
// chunk's 10,000 values and then copy it out. Bytes that need no escape go in runs.
void appendJsonString(QByteArray &out, const QString &text)
{
    static constexpr char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out.append('"');
    const char *run = utf8.constData();
    const char *const end = run + utf8.size();
    for (const char *p = run; p != end; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte != '"' && byte != '\\' && byte >= 0x20)
            continue;
        out.append(run, p - run);
        if (byte < 0x20) {
            out.append("\\u00");
            out.append(hex[byte >> 4]);
            out.append(hex[byte & 0xF]);
        } else {
            out.append('\\');
            out.append(*p);
        }
        run = p + 1;
    }
    out.append(run, end - run);
    out.append('"');
}

} // namespace

QByteArray indexNowRequestBody(const QString &host, const QString &key, const QStringList &urls)
{
    qsizetype size = 40 + host.size() + key.size();
    for (const QString &url : urls)
        size += url.size() + 3;
    QByteArray out;
    out.reserve(size);
    out.append("{\"host\":");
    appendJsonString(out, host);
    out.append(",\"key\":");
    appendJsonString(out, key);
    out.append(",\"urlList\":[");
    for (qsizetype i = 0; i < urls.size(); ++i) {
        if (i > 0)
            out.append(',');
        appendJsonString(out, urls[i]);
    }
    out.append("]}");
    return out;
}

SitemapSubmitter::SitemapSubmitter(QString endpoint, QObject *parent)
    : QObject(parent), m_fixedEndpoint(std::move(endpoint))
{ }

SitemapSubmitter::~SitemapSubmitter()
{
    delete m_request.data();
}

void SitemapSubmitter::submit(const QString &apiKey, const QStringList &urls, const QString &host)
{
    if (m_isSubmitting || urls.isEmpty())
        return;
    m_apiKey = apiKey;
    m_host = host;
    m_endpoint = m_fixedEndpoint.isEmpty() ? ServiceHosts::indexNowEndpointURL() : m_fixedEndpoint;
    m_chunks = chunkedURLs(urls, kChunkSize);
    m_nextChunk = 0;
    setSubmitting(true);
    if (!m_submittedURLs.isEmpty()) {
        m_submittedURLs.clear();
        Q_EMIT submittedURLsChanged();
    }
    if (!m_failedURLs.isEmpty()) {
        m_failedURLs.clear();
        Q_EMIT failedURLsChanged();
    }
    setFailureMessage({});
    submitNextChunk();
}

void SitemapSubmitter::cancel()
{
    if (!m_isSubmitting)
        return;
    delete m_request.data();
    if (m_inFlight) {
        m_inFlight = false;
        printIndexNowDiagnostic(QStringLiteral("Submission error: cancelled"));
        m_failedURLs.append(m_chunks[m_nextChunk]);
        Q_EMIT failedURLsChanged();
    }
    m_chunks.clear();
    m_nextChunk = 0;
    setSubmitting(false);
}

void SitemapSubmitter::submitNextChunk()
{
    if (m_nextChunk >= m_chunks.size()) {
        m_chunks.clear();
        m_nextChunk = 0;
        setSubmitting(false);
        return;
    }
    http_transport::Request request;
    request.url = QUrl(m_endpoint);
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = indexNowRequestBody(m_host, m_apiKey, m_chunks[m_nextChunk]);
    request.timeout = std::chrono::seconds(60);
    request.maxBodyBytes = qint64(1) << 20;

    auto *context = new QObject(this);
    m_request = context;
    m_inFlight = true;
    http_transport::send(request, context, [this, context](http_transport::Result result) {
        context->deleteLater();
        if (m_request != context)
            return;
        m_request = nullptr;
        m_inFlight = false;
        if (!result) {
            printIndexNowDiagnostic(QStringLiteral("Submission error: ")
                                    + result.error().description());
            finishChunk(false, result.error().description());
            return;
        }
        const int status = result.value().status;
        if (status == 200 || status == 202) {
            finishChunk(true, {});
            return;
        }
        const QString failure = QStringLiteral("IndexNow answered HTTP %1").arg(status);
        printIndexNowDiagnostic(QStringLiteral("Submission error: ") + failure);
        finishChunk(false, failure);
    });
}

void SitemapSubmitter::finishChunk(bool submitted, const QString &failure)
{
    const QStringList chunk = m_chunks[m_nextChunk];
    ++m_nextChunk;
    if (submitted) {
        m_submittedURLs.append(chunk);
        Q_EMIT submittedURLsChanged();
    } else {
        m_failedURLs.append(chunk);
        Q_EMIT failedURLsChanged();
        setFailureMessage(QStringLiteral("Submission failed: ") + failure);
    }
    // A slot of the submitted-list signal may have cancelled the run.
    if (m_isSubmitting)
        submitNextChunk();
}

void SitemapSubmitter::setSubmitting(bool submitting)
{
    if (m_isSubmitting == submitting)
        return;
    m_isSubmitting = submitting;
    Q_EMIT isSubmittingChanged(submitting);
}

void SitemapSubmitter::setFailureMessage(const QString &message)
{
    if (m_failureMessage == message)
        return;
    m_failureMessage = message;
    Q_EMIT failureMessageChanged();
}
