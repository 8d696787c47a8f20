#pragma once

#include "Modules/Network/HTTPClient/HTTPRequest.h"
#include "Modules/Network/HTTPClient/HTTPResponse.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Reads a request file: variables, named requests, URL continuation lines, headers and bodies,
// with placeholders replaced by variables and by values of earlier responses. Never fails:
// what fits no rule is skipped, and a placeholder that cannot be resolved stays as written.
class HTTPRequestParser final
{
public:
    HTTPRequestParser() = delete;

    using ResponseCache = QMap<QString, HTTPResponse>;
    using Variables = QMap<QString, QString>;

    [[nodiscard]] static QList<HTTPRequest> parse(const QString &text,
                                                  const ResponseCache &responseCache,
                                                  const Variables &envVariables);

    // The text cut into lines. CR LF is one line end; LF, VT, FF, CR, NEL, LS and PS alone each
    // end a line too. The tool's request finder and the gutter count lines the same way.
    [[nodiscard]] static QList<QStringView> splitLines(QStringView text);
    // Spaces (every Unicode space separator) and tabs removed at both ends.
    [[nodiscard]] static QStringView trimmed(QStringView line);
    // A method name in upper case followed by one space, at the start of an already trimmed line.
    [[nodiscard]] static std::optional<HTTPMethod> requestLineMethod(QStringView trimmedLine);

private:
    [[nodiscard]] static QString substituteVariables(const QString &text,
                                                     const Variables &variables,
                                                     const ResponseCache &responseCache,
                                                     int depth);
    [[nodiscard]] static std::optional<std::pair<QString, QString>>
    extractVariable(QStringView trimmedLine);
    [[nodiscard]] static std::optional<QString> extractRequestName(QStringView trimmedLine);
    [[nodiscard]] static std::optional<QString>
    resolveResponseReference(const QString &name, const ResponseCache &responseCache);
    [[nodiscard]] static std::optional<QString> extractFromJSON(const std::optional<QByteArray> &body,
                                                                const QStringList &path);
};
