#include "Modules/Data/TimeZones/TimezoneDropDelegate.h"

namespace {

qsizetype indexOf(const QList<CityTimezone> &list, const QUuid &id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == id)
            return i;
    }
    return -1;
}

} // namespace

bool TimezoneDropDelegate::validateDrop() const
{
    return draggingID().has_value() && !isTargetFixed;
}

void TimezoneDropDelegate::dropEntered() const
{
    if (isTargetFixed)
        return;
    const std::optional<QUuid> dragging = draggingID();
    if (!dragging || *dragging == targetTimezone.id)
        return;
    QList<CityTimezone> list = readList();
    const qsizetype from = indexOf(list, *dragging);
    qsizetype to = indexOf(list, targetTimezone.id);
    if (from < 0 || to < 0)
        return;
    const CityTimezone moved = list.takeAt(from);
    if (from < to)
        --to;
    list.insert(to, moved);
    writeList(list);
}

bool TimezoneDropDelegate::performDrop() const
{
    setDraggingID(std::nullopt);
    return !isTargetFixed;
}
