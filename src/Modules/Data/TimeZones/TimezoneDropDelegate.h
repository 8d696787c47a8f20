#pragma once

#include "Modules/Data/TimeZones/CityTimezone.h"

#include <QUuid>

#include <functional>
#include <optional>

// The drop target of one city row: while a stored row is dragged over the list, entering a row
// moves the dragged entry just before it, and the list is stored at each move.
struct TimezoneDropDelegate
{
    CityTimezone targetTimezone;
    bool isTargetFixed = false;
    // The stored list: each read decodes it, each write stores it.
    std::function<QList<CityTimezone>()> readList;
    std::function<void(const QList<CityTimezone> &)> writeList;
    std::function<std::optional<QUuid>()> draggingID;
    std::function<void(std::optional<QUuid>)> setDraggingID;

    [[nodiscard]] bool validateDrop() const;
    void dropEntered() const;
    void dropExited() const {}
    bool performDrop() const;
};
