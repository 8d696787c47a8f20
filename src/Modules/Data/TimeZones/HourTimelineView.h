#pragma once

#include "Modules/Data/TimeZones/TimeFormatPreference.h"

#include <QWidget>

// The 24-hour strip of one city row, painted from HourTimeline's cells. Display only.
class HourTimelineView final : public QWidget
{
public:
    explicit HourTimelineView(QWidget *parent = nullptr);
    void setTimeline(double milliseconds, const QString &zoneID, TimeFormatPreference format,
                     const QString &localeName);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_date = 0;
    QString m_zoneID;
    TimeFormatPreference m_format = TimeFormatPreference::system;
    QString m_localeName;
};
