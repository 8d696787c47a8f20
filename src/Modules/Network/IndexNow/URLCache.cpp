#include "Modules/Network/IndexNow/URLCache.h"

#include "Modules/Network/IndexNow/IndexNowDiagnostics.h"

#include "Extensions/FileManagerStorage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace {

// 2001-01-01T00:00:00Z in seconds since 1970.
constexpr double kReferenceDateOffset = 978307200.0;

} // namespace

URLCache::URLCache() : URLCache(FileManager::storageURL(QStringLiteral("indexnow_cache.json"))) { }

URLCache::URLCache(QString path) : m_path(std::move(path))
{
    load();
}

void URLCache::load()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        printIndexNowDiagnostic(QStringLiteral("Error loading cache: ") + file.errorString());
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        printIndexNowDiagnostic(QStringLiteral("Error loading cache: ") + error.errorString());
        return;
    }
    if (!document.isObject()) {
        printIndexNowDiagnostic(
            QStringLiteral("Error loading cache: the file does not hold a JSON object"));
        return;
    }
    QHash<QString, double> loaded;
    const QJsonObject object = document.object();
    loaded.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isDouble()) {
            printIndexNowDiagnostic(
                QStringLiteral("Error loading cache: the date of “%1” is not a number")
                    .arg(it.key()));
            return;
        }
        loaded.insert(it.key(), it.value().toDouble());
    }
    m_cache = std::move(loaded);
}

std::optional<AtomicFileError> URLCache::save() const
{
    QJsonObject object;
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        object.insert(it.key(), it.value());
    auto error = AtomicFile::write(m_path, QJsonDocument(object).toJson(QJsonDocument::Compact),
                                   AtomicFile::ownerOnly());
    if (error)
        printIndexNowDiagnostic(QStringLiteral("Error saving cache: ") + error->description);
    return error;
}

std::optional<QDateTime> URLCache::getLastSubmittedDate(const QString &url) const
{
    const auto it = m_cache.constFind(url);
    if (it == m_cache.constEnd())
        return std::nullopt;
    const double msecs = std::round((it.value() + kReferenceDateOffset) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(qint64(msecs), Qt::UTC);
}

void URLCache::updateLastSubmittedDate(const QString &url, const QDateTime &date)
{
    m_cache.insert(url, double(date.toMSecsSinceEpoch()) / 1000.0 - kReferenceDateOffset);
}
