#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <QString>
#include <QUuid>

#include <optional>

// One entry of a recent-item list. The time is kept as the file stores it, seconds since the
// reference date 2001-01-01 00:00:00 UTC, so an entry read and written again keeps its value.
struct RecentURLItem
{
    QUuid id;
    QString name;
    QString path;
    // The bookmark taken when the item was opened (on Linux the absolute path's UTF-8 bytes).
    std::optional<QByteArray> bookmarkData;
    double lastOpenedAt = 0.0;

    [[nodiscard]] QDateTime lastOpenedDate() const
    {
        return QDateTime::fromMSecsSinceEpoch(
            978307200000LL + static_cast<qint64>(lastOpenedAt * 1000.0), QTimeZone::utc());
    }

    friend bool operator==(const RecentURLItem &, const RecentURLItem &) = default;
};
