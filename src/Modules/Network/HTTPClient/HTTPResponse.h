#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// One received response, or the record a failed run shows (status 0).
struct HTTPResponse
{
    enum class StatusColor { green, blue, orange, red, gray };

    int statusCode = 0;
    QString statusMessage;
    QMap<QString, QString> headers;
    QMap<QString, QString> cookies;
    std::optional<QByteArray> body;
    double responseTime = 0; // seconds
    qint64 responseSize = 0;

    [[nodiscard]] QString formattedResponseTime() const;
    [[nodiscard]] QString formattedResponseSize() const;
    [[nodiscard]] StatusColor statusColor() const;
    // The body as UTF-8, or nothing when absent or not valid UTF-8.
    [[nodiscard]] std::optional<QString> bodyString() const;
    // A JSON body re-indented with sorted keys; any other body as bodyString().
    [[nodiscard]] std::optional<QString> prettyPrintedBody() const;

    // The phrase of a status code; never the server's own.
    [[nodiscard]] static QString statusPhrase(int statusCode);
    // The record of a run that ended without a response: ERROR_TEXT inserted unchanged.
    [[nodiscard]] static HTTPResponse failure(const QString &errorText);

    friend bool operator==(const HTTPResponse &, const HTTPResponse &) = default;
};
