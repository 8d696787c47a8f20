#include "Modules/Network/SpeedTest/SpeedTestPresentation.h"

#include <cmath>

namespace SpeedTestPresentation {

QString flagEmoji(const QString &country)
{
    const QString upper = country.toUpper();
    QString flag;
    for (char32_t scalar : upper.toUcs4()) {
        const char32_t shifted = scalar + 0x1F1A5;
        // Beyond the last code point there is no character to move to: keep it as it is.
        const char32_t out = shifted > 0x10FFFF ? scalar : shifted;
        flag += QString::fromUcs4(&out, 1);
    }
    return flag;
}

QString metricText(std::optional<double> value, const QString &unit)
{
    if (!value)
        return QStringLiteral("0");
    return unit == QLatin1String("ms") ? QString::asprintf("%.0f", *value)
                                       : QString::asprintf("%.2f", *value);
}

bool metricIsMuted(std::optional<double> value)
{
    return !value || *value == 0.0;
}

const QList<std::pair<double, QString>> &ticks()
{
    static const QList<std::pair<double, QString>> scale {
        {0, QStringLiteral("0")},     {5, QStringLiteral("5")},     {10, QStringLiteral("10")},
        {50, QStringLiteral("50")},   {100, QStringLiteral("100")}, {250, QStringLiteral("250")},
        {500, QStringLiteral("500")}, {1000, QStringLiteral("1000")}};
    return scale;
}

double angleForSpeed(double speed)
{
    const auto &scale = ticks();
    const qsizetype last = scale.size() - 1;
    if (std::isnan(speed) || speed <= scale.first().first)
        return kStartDegrees;
    if (speed >= scale.last().first)
        return kStartDegrees + kSweepDegrees;
    qsizetype lower = 0;
    while (lower + 1 <= last && scale.at(lower + 1).first <= speed)
        ++lower;
    const qsizetype upper = scale.at(lower).first == speed ? lower : lower + 1;
    const double low = scale.at(lower).first;
    const double high = scale.at(upper).first;
    const double fraction = high == low ? 0.0 : (speed - low) / (high - low);
    return (double(lower) + fraction) / double(last) * kSweepDegrees + kStartDegrees;
}

} // namespace SpeedTestPresentation
