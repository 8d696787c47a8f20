#include "Storage/MigrationManager.h"

#include "Platform/AtomicFile.h"
#include "Extensions/FileManagerStorage.h"
#include "Platform/UserDefaults.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace MigrationManager {

namespace {

enum class Kind { Text, Boolean, URL, Data, WholeNumber };

struct KeyCopy
{
    const char *oldKey;
    const char *prefix; // the tool prefix of the new key
    const char *field;  // the field after the window identifier
    Kind kind;
    // A key or token: it moves, so that it is never kept twice in the clear.
    bool secret = false;
};

void logLine(const QString &line)
{
    qInfo().noquote() << line;
}

std::optional<QVariant> readAs(const UserDefaults &defaults, const QString &key, Kind kind)
{
    const auto value = defaults.object(key);
    if (!value)
        return std::nullopt;
    switch (kind) {
    case Kind::Text:
        // A stored number counts as its text.
        if (auto text = defaults.string(key))
            return QVariant(*text);
        return std::nullopt;
    case Kind::Boolean:
        if (value->typeId() == QMetaType::Bool)
            return value;
        if (value->typeId() == QMetaType::LongLong && (value->toLongLong() == 0 || value->toLongLong() == 1))
            return QVariant(value->toLongLong() == 1);
        return std::nullopt;
    case Kind::URL:
        // Addresses are kept as text (or, from older builds, as data); copied as they are.
        if (value->typeId() == QMetaType::QString || value->typeId() == QMetaType::QByteArray)
            return value;
        return std::nullopt;
    case Kind::Data:
        if (value->typeId() == QMetaType::QByteArray)
            return value;
        return std::nullopt;
    case Kind::WholeNumber:
        if (value->typeId() == QMetaType::LongLong)
            return value;
        if (value->typeId() == QMetaType::Double) {
            const double d = value->toDouble();
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
                return QVariant(static_cast<qint64>(d));
        }
        return std::nullopt;
    }
    return std::nullopt;
}

void copyKey(UserDefaults &defaults, const KeyCopy &copy, const QString &windowID)
{
    const QString newKey = QLatin1String(copy.prefix) + u'.' + windowID + u'.'
                           + QLatin1String(copy.field);
    const QString oldKey = QLatin1String(copy.oldKey);
    if (defaults.contains(newKey)) {
        if (copy.secret)
            defaults.remove(oldKey);
        return;
    }
    const auto value = readAs(defaults, oldKey, copy.kind);
    if (!value)
        return;
    if (oldKey == QLatin1String("converter.input.text")) {
        // The text itself may hold anything the user pasted; only its size goes to the log.
        logLine(QStringLiteral("Legacy input: %1 characters").arg(value->toString().size()));
    }
    defaults.set(newKey, *value);
    if (copy.secret)
        defaults.remove(oldKey);
}

void copyLegacyFileIfNeeded(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to))
        return;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return;
    if (const auto error = AtomicFile::write(to, bytes, AtomicFile::ownerOnly()))
        qWarning().noquote() << error->description;
}

void copyFile(const char *stem, const char *extension, const QString &windowID)
{
    const QString stemText = QLatin1String(stem);
    const QString extensionText = QLatin1String(extension);
    copyLegacyFileIfNeeded(FileManager::storageURL(stemText + u'.' + extensionText),
                           FileManager::storageURL(stemText + u'.' + windowID + u'.'
                                                   + extensionText));
}

void copyKeys(UserDefaults &defaults, std::initializer_list<KeyCopy> copies, const QString &id)
{
    for (const KeyCopy &copy : copies)
        copyKey(defaults, copy, id);
}

void migrateConverter(const QString &id, UserDefaults &defaults)
{
    copyKeys(defaults,
             {{"converter.input.text", "converter", "input.text", Kind::Text},
              {"converter.input.format", "converter", "input.format", Kind::Text},
              {"converter.output.format", "converter", "output.format", Kind::Text}},
             id);
}

void migrateJSON(const QString &id, UserDefaults &defaults)
{
    copyKeys(defaults, {{"json.currentFileUrl", "json", "currentFileUrl", Kind::URL}}, id);
    copyFile("jsonEditor", "txt", id);
    copyFile("jsonPathField", "txt", id);
}

void migrateJWT(const QString &id, UserDefaults &defaults)
{
    copyKeys(defaults,
             {{"jwt.mode", "jwt", "mode", Kind::Text},
              {"jwt.encode.header", "jwt", "encode.header", Kind::Text},
              {"jwt.encode.payload", "jwt", "encode.payload", Kind::Text},
              {"jwt.decode.token", "jwt", "decode.token", Kind::Text, true}},
             id);
}

void migrateRegex(const QString &id, UserDefaults &defaults)
{
    copyKeys(defaults,
             {{"regex.pattern", "regex", "pattern", Kind::Text},
              {"regex.testData", "regex", "testData", Kind::Text},
              {"regex.replace", "regex", "replace", Kind::Text},
              {"regex.options.caseInsensitive", "regex", "options.caseInsensitive", Kind::Boolean},
              {"regex.options.ignoreMetacharacters", "regex", "options.ignoreMetacharacters",
               Kind::Boolean},
              {"regex.options.anchorsMatchLines", "regex", "options.anchorsMatchLines",
               Kind::Boolean},
              {"regex.options.dotMatchesNewlines", "regex", "options.dotMatchesNewlines",
               Kind::Boolean},
              {"regex.options.highlightCaptureGroups", "regex", "options.highlightCaptureGroups",
               Kind::Boolean},
              {"regex.options.layoutMode", "regex", "options.layoutMode", Kind::Text},
              {"regex.inspector.isPresented", "regex", "inspector.isPresented", Kind::Boolean}},
             id);
}

void migrateMarkdown(const QString &id, UserDefaults &defaults)
{
    copyKeys(defaults,
             {{"markdown.input", "markdown", "input", Kind::Text},
              {"markdown.currentFileUrl", "markdown", "currentFileUrl", Kind::URL}},
             id);
}

void migrateTextCompare(const QString &id, UserDefaults &defaults)
{
    copyKeys(defaults, {{"textCompareDiffMode", "textCompare", "diffMode", Kind::Text}}, id);
    copyFile("textCompareOriginal", "txt", id);
    copyFile("textCompareUpdated", "txt", id);
}

void migrateTextInspector(const QString &id, UserDefaults &defaults)
{
    copyKeys(defaults, {{"textInspector.input", "textInspector", "input", Kind::Text}}, id);
}

void migrateIndexNow(const QString &id, UserDefaults &defaults)
{
    copyKeys(defaults,
             {{"indexnow.url", "indexnow", "url", Kind::Text},
              {"indexnow.apiKey", "indexnow", "apiKey", Kind::Text, true}},
             id);
}

void migrateHTTPClient(const QString &id, UserDefaults &defaults)
{
    copyKeys(defaults,
             {{"http.input", "http", "input", Kind::Text},
              {"http.layoutMode", "http", "layoutMode", Kind::Text},
              {"http.currentFileUrl", "http", "currentFileUrl", Kind::URL}},
             id);
}

void migrateDataGenerator(const QString &id, UserDefaults &defaults)
{
    copyKeys(defaults,
             {{"datagenerator.fields", "datagenerator", "fields", Kind::Data},
              {"datagenerator.rowCount", "datagenerator", "rowCount", Kind::WholeNumber},
              {"datagenerator.outputFormat", "datagenerator", "outputFormat", Kind::Text}},
             id);
    copyFile("generatedData", "txt", id);
}

void migrateSVGEditor(const QString &id, UserDefaults &defaults)
{
    copyKeys(defaults,
             {{"svg.input", "svg", "input", Kind::Text},
              {"svg.currentFileUrl", "svg", "currentFileUrl", Kind::URL}},
             id);
}

} // namespace

void migrateIfNeeded(const QString &windowID, UserDefaults &defaults)
{
    logLine(QStringLiteral("windowID: ") + windowID);
    if (defaults.boolValue(QLatin1String(kFlagKey))) {
        logLine(QStringLiteral("Migrations skipped"));
        return;
    }
    // Without an identifier the copies would land under keys no window reads, and the flag would
    // then hide the old state for good.
    if (windowID.isEmpty())
        return;
    logLine(QStringLiteral("Migrations starting for windowID: ") + windowID);
    migrateConverter(windowID, defaults);
    migrateJSON(windowID, defaults);
    migrateJWT(windowID, defaults);
    migrateRegex(windowID, defaults);
    migrateMarkdown(windowID, defaults);
    migrateTextCompare(windowID, defaults);
    migrateTextInspector(windowID, defaults);
    migrateIndexNow(windowID, defaults);
    migrateHTTPClient(windowID, defaults);
    migrateDataGenerator(windowID, defaults);
    migrateSVGEditor(windowID, defaults);
    defaults.setBool(QLatin1String(kFlagKey), true);
}

} // namespace MigrationManager
