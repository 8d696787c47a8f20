#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

// Posts a site's page addresses to the IndexNow endpoint in chunks of at most 10,000, one
// request after another, and publishes which went through and which failed. Only an answer of
// 200 or 202 counts as submitted: the protocol's rejections (a wrong key, a host that does not
// match, too many requests) are failures with their status.
class SitemapSubmitter final : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype kChunkSize = 10000;

    // ENDPOINT empty: the user default's endpoint, read when each run starts.
    explicit SitemapSubmitter(QString endpoint = {}, QObject *parent = nullptr);
    ~SitemapSubmitter() override;

    [[nodiscard]] bool isSubmitting() const { return m_isSubmitting; }
    [[nodiscard]] const QStringList &submittedURLs() const { return m_submittedURLs; }
    [[nodiscard]] const QStringList &failedURLs() const { return m_failedURLs; }
    // Why the latest failed chunk of this run failed; empty when none did.
    [[nodiscard]] const QString &failureMessage() const { return m_failureMessage; }

    // Ignored while a run is under way or when URLS is empty. KEY and HOST are sent as given.
    void submit(const QString &apiKey, const QStringList &urls, const QString &host);
    // Stops the run at once: the chunk in flight is failed, later chunks are neither sent nor
    // listed.
    void cancel();

Q_SIGNALS:
    void isSubmittingChanged(bool submitting);
    void submittedURLsChanged();
    void failedURLsChanged();
    void failureMessageChanged();

private:
    void submitNextChunk();
    void finishChunk(bool submitted, const QString &failure);
    void setSubmitting(bool submitting);
    void setFailureMessage(const QString &message);

    QString m_fixedEndpoint;
    QString m_endpoint;
    QString m_apiKey;
    QString m_host;
    QList<QStringList> m_chunks;
    qsizetype m_nextChunk = 0;
    QPointer<QObject> m_request; // the request in flight; deleting it aborts the request
    bool m_inFlight = false;
    bool m_isSubmitting = false;
    QStringList m_submittedURLs;
    QStringList m_failedURLs;
    QString m_failureMessage;
};

// LIST in consecutive slices of SIZE, the last one shorter; an empty list gives none.
[[nodiscard]] QList<QStringList> chunkedURLs(const QStringList &list, qsizetype size);
// {"host":…,"key":…,"urlList":[…]} as compact JSON.
[[nodiscard]] QByteArray indexNowRequestBody(const QString &host, const QString &key,
                                             const QStringList &urls);
