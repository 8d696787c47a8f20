#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One language's row of a scan.
struct CodeLanguageStatistics
{
    QString language;
    qint64 files = 0;
    qint64 codeLines = 0;
    qint64 commentLines = 0;
    qint64 blankLines = 0;

    [[nodiscard]] const QString &id() const { return language; }
    [[nodiscard]] qint64 totalLines() const { return codeLines + commentLines + blankLines; }
    friend bool operator==(const CodeLanguageStatistics &, const CodeLanguageStatistics &) = default;
};

// The outcome of one scan of a source folder: the languages in the order shown (most code
// lines first) and how many files of a known language could not be counted.
struct CodeStatisticsResult
{
    QString folderPath; // the folder as it was handed to the scanner
    QDateTime scannedAt;
    QList<CodeLanguageStatistics> languages;
    qint64 skippedFiles = 0;

    [[nodiscard]] qint64 files() const;
    [[nodiscard]] qint64 codeLines() const;
    [[nodiscard]] qint64 commentLines() const;
    [[nodiscard]] qint64 blankLines() const;
    [[nodiscard]] qint64 totalLines() const { return codeLines() + commentLines() + blankLines(); }
    friend bool operator==(const CodeStatisticsResult &, const CodeStatisticsResult &) = default;

    // The stored form: "folderURL" (a file URL), "scannedAt" (seconds since 2001-01-01 UTC),
    // "languages" and "skippedFiles". Decoding needs every key with the right kind of value.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<CodeStatisticsResult> fromJson(const QJsonObject &object);
};

// A window's saved result file: the result and the folder's bookmark ("folderBookmarkData",
// Base64, left out when absent). A file holding a bare result object is read as well.
struct CodeStatisticsSnapshot
{
    CodeStatisticsResult result;
    std::optional<QByteArray> folderBookmarkData;

    [[nodiscard]] QByteArray encode() const;
    // Nothing when the bytes are neither a snapshot nor a bare result. WRAPPED tells which.
    [[nodiscard]] static std::optional<CodeStatisticsSnapshot> decode(const QByteArray &bytes,
                                                                      bool *wrapped = nullptr);
};
