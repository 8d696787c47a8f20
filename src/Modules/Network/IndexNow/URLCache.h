#pragma once

#include "Platform/AtomicFile.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// When each page address was last submitted to IndexNow, kept in "indexnow_cache.json" of the
// storage folder so the "Last Submitted" column survives a restart. The file is one JSON object
// of address → seconds since 2001-01-01T00:00:00Z.
class URLCache
{
public:
    // The storage folder's "indexnow_cache.json", loaded at once.
    URLCache();
    // The file at PATH, loaded at once (tests).
    explicit URLCache(QString path);

    // Replaces the dates with the file's when it reads; a missing file changes nothing, an
    // unreadable one leaves the dates as they were and prints "Error loading cache: …".
    void load();
    // Replaces the whole file atomically; on failure prints "Error saving cache: …" and returns
    // why, and the dates in memory stay.
    std::optional<AtomicFileError> save() const;

    [[nodiscard]] std::optional<QDateTime> getLastSubmittedDate(const QString &url) const;
    // In memory only; save() writes it.
    void updateLastSubmittedDate(const QString &url, const QDateTime &date);

    [[nodiscard]] QString path() const { return m_path; }

private:
    QString m_path;
    QHash<QString, double> m_cache; // seconds since the 2001 reference date
};
