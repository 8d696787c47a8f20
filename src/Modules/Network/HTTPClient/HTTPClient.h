#pragma once

#include "Modules/Network/HTTPClient/HTTPRequest.h"
#include "Modules/Network/HTTPClient/HTTPResponse.h"
#include "Services/ServiceResult.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

// Why a request gave no response; the text is what the user reads.
struct HTTPClientError
{
    enum class Kind { invalidURL, invalidHeader, invalidResponse, cancelled, network };
    Kind kind = Kind::network;
    QString text;

    [[nodiscard]] QString description() const { return text; }
    [[nodiscard]] static HTTPClientError invalidURL(const QString &url);
    [[nodiscard]] static HTTPClientError invalidHeader(const QString &name);
    [[nodiscard]] static HTTPClientError invalidResponse();
    [[nodiscard]] static HTTPClientError cancelled();
};

// The HTTP client tool's sender, with a network manager of its own: no cookie is stored or
// added, nothing is cached, and redirects are followed to any web address (https to http
// included) up to a cap. Every status code is a response; only a missing answer is an error.
// Lives on the main thread; the application owns one, tests make their own.
class HTTPClient final : public QObject
{
    Q_OBJECT

public:
    using Result = ServiceResult<HTTPResponse, HTTPClientError>;
    using Completion = std::function<void(Result)>;

    static constexpr int maxRedirects = 16;
    static constexpr qint64 maxBodyBytes = qint64(2) << 30;
    std::chrono::milliseconds silenceLimit {60000};
    std::chrono::milliseconds totalLimit {30000};

    explicit HTTPClient(QObject *parent = nullptr);
    ~HTTPClient() override;

    [[nodiscard]] static HTTPClient &shared();

    // Sends REQUEST; COMPLETION runs once on this thread, unless RUN is destroyed first, which
    // ends the transfer (the caller then reports HTTPClientError::cancelled() itself).
    void send(const HTTPRequest &request, QObject *run, Completion completion);

    // Cookie name to value, from the Set-Cookie fields of a response for URL (those whose
    // domain the URL's host does not match are left out).
    [[nodiscard]] static QMap<QString, QString>
    parseCookies(const QList<QPair<QByteArray, QByteArray>> &fields, const QUrl &url);

private:
    QNetworkAccessManager *m_manager;
};
