#include "Modules/Graphics/Ruler/RulerStateStore.h"

#include "Extensions/FileManagerStorage.h"
#include "Platform/AtomicFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Bounded: a stored list of a million measurements is about 150 MB; beyond that it is no
// file of ours.
constexpr qint64 maximumStateFileSize = 256LL * 1024 * 1024;

std::optional<QString> write(const QString &path, const std::optional<QString> &text, const QString &failure)
{
    if (!text)
        return failure + RulerStateStore::notFinite;
    if (const auto error = AtomicFile::writeText(path, *text))
        return failure + error->description;
    return std::nullopt;
}

std::variant<QJsonObject, RulerDecodeError> envelope(const QByteArray &bytes, const char *member)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return RulerDecodeError{QStringLiteral("The data couldn\u2019t be read because it isn\u2019t in the correct format.")};
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QLatin1String("schemaVersion"));
    if (version.isUndefined() || !object.contains(QLatin1String(member)))
        return RulerDecodeError{RulerJSON::missingValue};
    if (!version.isDouble() || version.toDouble() != std::trunc(version.toDouble()))
        return RulerDecodeError{RulerJSON::wrongFormat};
    return object;
}

std::variant<QByteArray, QString> readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    if (file.size() > maximumStateFileSize)
        return QStringLiteral("The file is too large.");
    return file.readAll();
}

} // namespace

const QString RulerStateStore::notFinite = QStringLiteral("The data couldn\u2019t be written because it isn\u2019t in the correct format.");

RulerStateStore::RulerStateStore(QString windowID) : m_windowID(std::move(windowID)) { }

QString RulerStateStore::storedAnnotationsURL() const
{
    return FileManager::storageURL(QStringLiteral("rulerAnnotations.") + m_windowID + QStringLiteral(".json"));
}

QString RulerStateStore::storedViewportURL() const
{
    return FileManager::storageURL(QStringLiteral("rulerViewport.") + m_windowID + QStringLiteral(".json"));
}

QString RulerStateStore::storedImageURL() const
{
    return FileManager::storageURL(QStringLiteral("rulerImage.") + m_windowID + QStringLiteral(".png"));
}

std::optional<QString> RulerStateStore::encodeAnnotations(const RulerAnnotations &annotations)
{
    QString out;
    out.reserve(qsizetype(annotations.size()) * 150 + 40);
    out.append(u"{\"schemaVersion\":1,\"annotations\":[");
    bool first = true;
    for (const RulerAnnotation &annotation : annotations) {
        if (!first)
            out.append(u',');
        first = false;
        if (!RulerJSON::appendAnnotation(annotation, out))
            return std::nullopt;
    }
    out.append(u"]}");
    return out;
}

std::optional<QString> RulerStateStore::encodeViewport(const RulerViewport &viewport)
{
    QString out = QStringLiteral("{\"schemaVersion\":1,\"viewport\":");
    if (!RulerJSON::appendViewport(viewport, out))
        return std::nullopt;
    out.append(u'}');
    return out;
}

std::variant<RulerAnnotations, RulerDecodeError> RulerStateStore::decodeAnnotations(const QByteArray &bytes)
{
    auto object = envelope(bytes, "annotations");
    if (auto *error = std::get_if<RulerDecodeError>(&object))
        return *error;
    const QJsonValue list = std::get<QJsonObject>(object).value(QLatin1String("annotations"));
    if (!list.isArray())
        return RulerDecodeError{RulerJSON::wrongFormat};
    RulerAnnotations annotations;
    const QJsonArray array = list.toArray();
    annotations.reserve(std::size_t(array.size()));
    for (const QJsonValue &element : array) {
        auto read = RulerJSON::readAnnotation(element);
        if (auto *error = std::get_if<RulerDecodeError>(&read))
            return *error;
        annotations.push_back(std::get<RulerAnnotation>(std::move(read)));
    }
    return annotations;
}

std::variant<RulerViewport, RulerDecodeError> RulerStateStore::decodeViewport(const QByteArray &bytes)
{
    auto object = envelope(bytes, "viewport");
    if (auto *error = std::get_if<RulerDecodeError>(&object))
        return *error;
    return RulerJSON::readViewport(std::get<QJsonObject>(object).value(QLatin1String("viewport")));
}

std::optional<QByteArray> RulerStateStore::encodeReusing(const RulerAnnotations &annotations) const
{
    // The same bytes as encodeAnnotations() in UTF-8.
    static const QByteArray head = QByteArrayLiteral("{\"schemaVersion\":1,\"annotations\":[");
    std::vector<Encoded> encoded;
    encoded.reserve(annotations.size());
    qsizetype size = head.size() + 2 + qsizetype(annotations.size());
    QString text;
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        const RulerAnnotation &annotation = annotations[i];
        if (i < m_encoded.size() && m_encoded[i].annotation == annotation) {
            encoded.push_back(m_encoded[i]);
        } else {
            text.clear();
            if (!RulerJSON::appendAnnotation(annotation, text))
                return std::nullopt;
            encoded.push_back({annotation, text.toUtf8()});
        }
        size += encoded.back().text.size();
    }
    QByteArray out;
    out.reserve(size);
    out.append(head);
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (i > 0)
            out.append(',');
        out.append(encoded[i].text);
    }
    out.append("]}");
    m_encoded = std::move(encoded);
    return out;
}

std::optional<QString> RulerStateStore::persistAnnotations(const RulerAnnotations &annotations, Flush flush) const
{
    const QString failure = QStringLiteral("Failed to store measurements: ");
    const std::optional<QByteArray> bytes = encodeReusing(annotations);
    if (!bytes)
        return failure + notFinite;
    AtomicFile::Options options;
    options.sync = flush == Flush::toDisk;
    if (const auto error = AtomicFile::write(storedAnnotationsURL(), *bytes, options))
        return failure + error->description;
    return std::nullopt;
}

std::optional<QString> RulerStateStore::persistViewport(const RulerViewport &viewport) const
{
    return write(storedViewportURL(), encodeViewport(viewport), QStringLiteral("Failed to store viewport: "));
}

RulerStateStore::RestoredAnnotations RulerStateStore::restoreAnnotations() const
{
    const QString path = storedAnnotationsURL();
    if (!QFile::exists(path))
        return {};
    const QString failure = QStringLiteral("Failed to restore measurements: ");
    auto bytes = readWhole(path);
    if (auto *error = std::get_if<QString>(&bytes))
        return {{}, failure + *error};
    auto decoded = decodeAnnotations(std::get<QByteArray>(bytes));
    if (auto *error = std::get_if<RulerDecodeError>(&decoded))
        return {{}, failure + error->description};
    return {std::get<RulerAnnotations>(std::move(decoded)), std::nullopt};
}

RulerStateStore::RestoredViewport RulerStateStore::restoreViewport() const
{
    const QString path = storedViewportURL();
    if (!QFile::exists(path))
        return {};
    const QString failure = QStringLiteral("Failed to restore viewport: ");
    auto bytes = readWhole(path);
    if (auto *error = std::get_if<QString>(&bytes))
        return {RulerViewport::actualSize(), failure + *error};
    auto decoded = decodeViewport(std::get<QByteArray>(bytes));
    if (auto *error = std::get_if<RulerDecodeError>(&decoded))
        return {RulerViewport::actualSize(), failure + error->description};
    return {std::get<RulerViewport>(decoded), std::nullopt};
}

void RulerStateStore::removeStoredAnnotations() const
{
    QFile::remove(storedAnnotationsURL());
}

void RulerStateStore::removeStoredViewport() const
{
    QFile::remove(storedViewportURL());
}
