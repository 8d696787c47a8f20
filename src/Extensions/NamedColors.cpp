#include "Extensions/NamedColors.h"

#include <QStringList>

#include <array>

namespace NamedColors {

namespace {

struct Entry
{
    const char *name;
    QRgb rgb;
};

constexpr std::array<Entry, 51> kCatalog {{
    {"amber_100", 0xFFFEF3C7},   {"amber_200", 0xFFFDE68A},   {"amber_600", 0xFFD97706},
    {"amber_700", 0xFFB45309},   {"amber_800", 0xFF92400E},   {"blue_50", 0xFFEFF6FF},
    {"blue_100", 0xFFDBEAFE},    {"blue_200", 0xFFBFDBFE},    {"blue_500", 0xFF3B82F6},
    {"blue_800", 0xFF1E40AF},    {"cyan_200", 0xFFA5F3FC},    {"cyan_800", 0xFF155E75},
    {"emerald_200", 0xFFA7F3D0}, {"emerald_800", 0xFF065F46}, {"fuchsia_200", 0xFFF5D0FE},
    {"fuchsia_800", 0xFF86198F}, {"green_100", 0xFFDCFCE7},   {"green_200", 0xFFBBF7D0},
    {"green_600", 0xFF16A34A},   {"green_800", 0xFF166534},   {"indigo_200", 0xFFC7D2FE},
    {"indigo_800", 0xFF3730A3},  {"lime_200", 0xFFD9F99D},    {"lime_800", 0xFF3F6212},
    {"neutral_300", 0xFFD4D4D4}, {"neutral_900", 0xFF171717}, {"orange_200", 0xFFFED7AA},
    {"orange_800", 0xFF9A3412},  {"pink_50", 0xFFFDF2F8},     {"pink_200", 0xFFFBCFE8},
    {"pink_500", 0xFFEC4899},    {"pink_600", 0xFFDB2777},    {"pink_800", 0xFF9D174D},
    {"purple_200", 0xFFE9D5FF},  {"purple_800", 0xFF6B21A8},  {"red_200", 0xFFFECACA},
    {"red_800", 0xFF991B1B},     {"rose_200", 0xFFFECDD3},    {"rose_800", 0xFF9F1239},
    {"sky_200", 0xFFBAE6FD},     {"sky_800", 0xFF075985},     {"teal_200", 0xFF99F6E4},
    {"teal_800", 0xFF115E59},    {"violet_200", 0xFFDDD6FE},  {"violet_500", 0xFF8B5CF6},
    {"violet_600", 0xFF7C3AED},  {"violet_800", 0xFF5B21B6},  {"yellow_100", 0xFFFEF9C3},
    {"yellow_200", 0xFFFEF08A},  {"yellow_500", 0xFFEAB308},  {"yellow_800", 0xFF854D0E},
}};

QColor lookup(const char *name)
{
    return *color(QString::fromLatin1(name));
}

} // namespace

std::optional<QColor> color(const QString &catalogName)
{
    for (const Entry &entry : kCatalog) {
        if (catalogName == QLatin1String(entry.name))
            return QColor::fromRgb(entry.rgb);
    }
    return std::nullopt;
}

QStringList catalogNames()
{
    QStringList names;
    for (const Entry &entry : kCatalog)
        names.append(QString::fromLatin1(entry.name));
    return names;
}

QColor amber100()
{
    static const QColor value = lookup("amber_100");
    return value;
}
QColor amber200()
{
    static const QColor value = lookup("amber_200");
    return value;
}
QColor amber600()
{
    static const QColor value = lookup("amber_600");
    return value;
}
QColor amber700()
{
    static const QColor value = lookup("amber_700");
    return value;
}
QColor amber800()
{
    static const QColor value = lookup("amber_800");
    return value;
}
QColor blue50()
{
    static const QColor value = lookup("blue_50");
    return value;
}
QColor blue100()
{
    static const QColor value = lookup("blue_100");
    return value;
}
QColor blue200()
{
    static const QColor value = lookup("blue_200");
    return value;
}
QColor blue500()
{
    static const QColor value = lookup("blue_500");
    return value;
}
QColor blue800()
{
    static const QColor value = lookup("blue_800");
    return value;
}
QColor cyan200()
{
    static const QColor value = lookup("cyan_200");
    return value;
}
QColor cyan800()
{
    static const QColor value = lookup("cyan_800");
    return value;
}
QColor emerald200()
{
    static const QColor value = lookup("emerald_200");
    return value;
}
QColor emerald800()
{
    static const QColor value = lookup("emerald_800");
    return value;
}
QColor fuchsia200()
{
    static const QColor value = lookup("fuchsia_200");
    return value;
}
QColor fuchsia800()
{
    static const QColor value = lookup("fuchsia_800");
    return value;
}
QColor green100()
{
    static const QColor value = lookup("green_100");
    return value;
}
QColor green200()
{
    static const QColor value = lookup("green_200");
    return value;
}
QColor green600()
{
    static const QColor value = lookup("green_600");
    return value;
}
QColor green800()
{
    static const QColor value = lookup("green_800");
    return value;
}
QColor indigo200()
{
    static const QColor value = lookup("indigo_200");
    return value;
}
QColor indigo800()
{
    static const QColor value = lookup("indigo_800");
    return value;
}
QColor lime200()
{
    static const QColor value = lookup("lime_200");
    return value;
}
QColor lime800()
{
    static const QColor value = lookup("lime_800");
    return value;
}
QColor neutral300()
{
    static const QColor value = lookup("neutral_300");
    return value;
}
QColor neutral900()
{
    static const QColor value = lookup("neutral_900");
    return value;
}
QColor orange200()
{
    static const QColor value = lookup("orange_200");
    return value;
}
QColor orange800()
{
    static const QColor value = lookup("orange_800");
    return value;
}
QColor pink50()
{
    static const QColor value = lookup("pink_50");
    return value;
}
QColor pink200()
{
    static const QColor value = lookup("pink_200");
    return value;
}
QColor pink500()
{
    static const QColor value = lookup("pink_500");
    return value;
}
QColor pink600()
{
    static const QColor value = lookup("pink_600");
    return value;
}
QColor pink800()
{
    static const QColor value = lookup("pink_800");
    return value;
}
QColor purple200()
{
    static const QColor value = lookup("purple_200");
    return value;
}
QColor purple800()
{
    static const QColor value = lookup("purple_800");
    return value;
}
QColor red200()
{
    static const QColor value = lookup("red_200");
    return value;
}
QColor red800()
{
    static const QColor value = lookup("red_800");
    return value;
}
QColor rose200()
{
    static const QColor value = lookup("rose_200");
    return value;
}
QColor rose800()
{
    static const QColor value = lookup("rose_800");
    return value;
}
QColor sky200()
{
    static const QColor value = lookup("sky_200");
    return value;
}
QColor sky800()
{
    static const QColor value = lookup("sky_800");
    return value;
}
QColor teal200()
{
    static const QColor value = lookup("teal_200");
    return value;
}
QColor teal800()
{
    static const QColor value = lookup("teal_800");
    return value;
}
QColor violet200()
{
    static const QColor value = lookup("violet_200");
    return value;
}
QColor violet500()
{
    static const QColor value = lookup("violet_500");
    return value;
}
QColor violet600()
{
    static const QColor value = lookup("violet_600");
    return value;
}
QColor violet800()
{
    static const QColor value = lookup("violet_800");
    return value;
}
QColor yellow100()
{
    static const QColor value = lookup("yellow_100");
    return value;
}
QColor yellow200()
{
    static const QColor value = lookup("yellow_200");
    return value;
}
QColor yellow500()
{
    static const QColor value = lookup("yellow_500");
    return value;
}
QColor yellow800()
{
    static const QColor value = lookup("yellow_800");
    return value;
}

} // namespace NamedColors
