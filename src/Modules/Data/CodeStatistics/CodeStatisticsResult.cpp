#include "Modules/Data/CodeStatistics/CodeStatisticsResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QUrl>

#include <cmath>

namespace {

const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

template<typename Field>
qint64 sum(const QList<CodeLanguageStatistics> &languages, Field field)
{
    qint64 total = 0;
    for (const CodeLanguageStatistics &entry : languages)
        total += entry.*field;
    return total;
}

std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(number);
}

QString folderURLString(const QString &path)
{
    QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

std::optional<QString> pathOfFolderURL(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    QString path = url.toLocalFile();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

qint64 CodeStatisticsResult::files() const
{
    return sum(languages, &CodeLanguageStatistics::files);
}
qint64 CodeStatisticsResult::codeLines() const
{
    return sum(languages, &CodeLanguageStatistics::codeLines);
}
qint64 CodeStatisticsResult::commentLines() const
{
    return sum(languages, &CodeLanguageStatistics::commentLines);
}
qint64 CodeStatisticsResult::blankLines() const
{
    return sum(languages, &CodeLanguageStatistics::blankLines);
}

QJsonObject CodeStatisticsResult::toJson() const
{
    QJsonArray rows;
    for (const CodeLanguageStatistics &entry : languages) {
        rows.append(QJsonObject{{QStringLiteral("language"), entry.language},
                                {QStringLiteral("files"), entry.files},
                                {QStringLiteral("codeLines"), entry.codeLines},
                                {QStringLiteral("commentLines"), entry.commentLines},
                                {QStringLiteral("blankLines"), entry.blankLines}});
    }
    const double seconds = static_cast<double>(referenceDate().msecsTo(scannedAt)) / 1000.0;
    return QJsonObject{{QStringLiteral("folderURL"), folderURLString(folderPath)},
                       {QStringLiteral("scannedAt"), seconds},
                       {QStringLiteral("languages"), rows},
                       {QStringLiteral("skippedFiles"), skippedFiles}};
}

std::optional<CodeStatisticsResult> CodeStatisticsResult::fromJson(const QJsonObject &object)
{
    CodeStatisticsResult result;
    const std::optional<QString> path = pathOfFolderURL(object.value(QStringLiteral("folderURL")));
    const QJsonValue scannedAt = object.value(QStringLiteral("scannedAt"));
    const QJsonValue languages = object.value(QStringLiteral("languages"));
    const std::optional<qint64> skipped = integer(object.value(QStringLiteral("skippedFiles")));
    if (!path || !scannedAt.isDouble() || !std::isfinite(scannedAt.toDouble())
        || !languages.isArray() || !skipped)
        return std::nullopt;
    result.folderPath = *path;
    result.scannedAt = referenceDate().addMSecs(std::llround(scannedAt.toDouble() * 1000.0));
    result.skippedFiles = *skipped;
    for (const QJsonValue &value : languages.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject row = value.toObject();
        const QJsonValue name = row.value(QStringLiteral("language"));
        const auto files = integer(row.value(QStringLiteral("files")));
        const auto code = integer(row.value(QStringLiteral("codeLines")));
        const auto comments = integer(row.value(QStringLiteral("commentLines")));
        const auto blanks = integer(row.value(QStringLiteral("blankLines")));
        if (!name.isString() || !files || !code || !comments || !blanks)
            return std::nullopt;
        result.languages.append({name.toString(), *files, *code, *comments, *blanks});
    }
    return result;
}

QByteArray CodeStatisticsSnapshot::encode() const
{
    QJsonObject object{{QStringLiteral("result"), result.toJson()}};
    if (folderBookmarkData)
        object.insert(QStringLiteral("folderBookmarkData"),
                      QString::fromLatin1(folderBookmarkData->toBase64()));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<CodeStatisticsSnapshot> CodeStatisticsSnapshot::decode(const QByteArray &bytes,
                                                                     bool *wrapped)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("result")).isObject()) {
        const auto result = CodeStatisticsResult::fromJson(object.value(QStringLiteral("result")).toObject());
        const QJsonValue bookmark = object.value(QStringLiteral("folderBookmarkData"));
        if (result && (bookmark.isUndefined() || bookmark.isNull() || bookmark.isString())) {
            CodeStatisticsSnapshot snapshot{*result, std::nullopt};
            if (bookmark.isString()) {
                auto decoded = QByteArray::fromBase64Encoding(bookmark.toString().toLatin1(),
                                                              QByteArray::AbortOnBase64DecodingErrors);
                if (!decoded)
                    return std::nullopt;
                snapshot.folderBookmarkData = *decoded;
            }
            if (wrapped)
                *wrapped = true;
            return snapshot;
        }
    }
    if (auto bare = CodeStatisticsResult::fromJson(object)) {
        if (wrapped)
            *wrapped = false;
        return CodeStatisticsSnapshot{*bare, std::nullopt};
    }
    return std::nullopt;
}
