#include "Modules/Graphics/ColorTools/ColorMatches.h"

#include <QFile>

#include <array>
#include <cmath>

namespace ColorInspectorColorLists {

const NamedColorList &tailwindColors()
{
    static const NamedColorList list = [] {
        static constexpr std::array<std::pair<const char *, const char *>, 150> rows {{
            {"bg-gray-50", "#F9FAFB"}, {"bg-gray-100", "#F3F4F6"},
            {"bg-gray-200", "#E5E7EB"}, {"bg-gray-300", "#D1D5DB"},
            {"bg-gray-400", "#9CA3AF"}, {"bg-gray-500", "#6B7280"},
            {"bg-gray-600", "#4B5563"}, {"bg-gray-700", "#374151"},
            {"bg-gray-800", "#1F2937"}, {"bg-gray-900", "#111827"},
            {"bg-red-50", "#FEF2F2"}, {"bg-red-100", "#FEE2E2"},
            {"bg-red-200", "#FECACA"}, {"bg-red-300", "#FCA5A5"},
            {"bg-red-400", "#F87171"}, {"bg-red-500", "#EF4444"},
            {"bg-red-600", "#DC2626"}, {"bg-red-700", "#B91C1C"},
            {"bg-red-800", "#991B1B"}, {"bg-red-900", "#7F1D1D"},
            {"bg-yellow-50", "#FFFBEB"}, {"bg-yellow-100", "#FEF3C7"},
            {"bg-yellow-200", "#FDE68A"}, {"bg-yellow-300", "#FCD34D"},
            {"bg-yellow-400", "#FBBF24"}, {"bg-yellow-500", "#F59E0B"},
            {"bg-yellow-600", "#D97706"}, {"bg-yellow-700", "#B45309"},
            {"bg-yellow-800", "#92400E"}, {"bg-yellow-900", "#78350F"},
            {"bg-green-50", "#ECFDF5"}, {"bg-green-100", "#D1FAE5"},
            {"bg-green-200", "#A7F3D0"}, {"bg-green-300", "#6EE7B7"},
            {"bg-green-400", "#34D399"}, {"bg-green-500", "#10B981"},
            {"bg-green-600", "#059669"}, {"bg-green-700", "#047857"},
            {"bg-green-800", "#065F46"}, {"bg-green-900", "#064E3B"},
            {"bg-blue-50", "#EFF6FF"}, {"bg-blue-100", "#DBEAFE"},
            {"bg-blue-200", "#BFDBFE"}, {"bg-blue-300", "#93C5FD"},
            {"bg-blue-400", "#60A5FA"}, {"bg-blue-500", "#3B82F6"},
            {"bg-blue-600", "#2563EB"}, {"bg-blue-700", "#1D4ED8"},
            {"bg-blue-800", "#1E40AF"}, {"bg-blue-900", "#1E3A8A"},
            {"bg-indigo-50", "#EEF2FF"}, {"bg-indigo-100", "#E0E7FF"},
            {"bg-indigo-200", "#C7D2FE"}, {"bg-indigo-300", "#A5B4FC"},
            {"bg-indigo-400", "#818CF8"}, {"bg-indigo-500", "#6366F1"},
            {"bg-indigo-600", "#4F46E5"}, {"bg-indigo-700", "#4338CA"},
            {"bg-indigo-800", "#3730A3"}, {"bg-indigo-900", "#312E81"},
            {"bg-purple-50", "#F5F3FF"}, {"bg-purple-100", "#EDE9FE"},
            {"bg-purple-200", "#DDD6FE"}, {"bg-purple-300", "#C4B5FD"},
            {"bg-purple-400", "#A78BFA"}, {"bg-purple-500", "#8B5CF6"},
            {"bg-purple-600", "#7C3AED"}, {"bg-purple-700", "#6D28D9"},
            {"bg-purple-800", "#5B21B6"}, {"bg-purple-900", "#4C1D95"},
            {"bg-pink-50", "#FDF2F8"}, {"bg-pink-100", "#FCE7F3"},
            {"bg-pink-200", "#FBCFE8"}, {"bg-pink-300", "#F9A8D4"},
            {"bg-pink-400", "#F472B6"}, {"bg-pink-500", "#EC4899"},
            {"bg-pink-600", "#DB2777"}, {"bg-pink-700", "#BE185D"},
            {"bg-pink-800", "#9D174D"}, {"bg-pink-900", "#831843"},
            {"bg-teal-50", "#F0FDFA"}, {"bg-teal-100", "#CCFBF1"},
            {"bg-teal-200", "#99F6E4"}, {"bg-teal-300", "#5EEAD4"},
            {"bg-teal-400", "#2DD4BF"}, {"bg-teal-500", "#14B8A6"},
            {"bg-teal-600", "#0D9488"}, {"bg-teal-700", "#0F766E"},
            {"bg-teal-800", "#115E59"}, {"bg-teal-900", "#134E4A"},
            {"bg-orange-50", "#FFF7ED"}, {"bg-orange-100", "#FFEDD5"},
            {"bg-orange-200", "#FED7AA"}, {"bg-orange-300", "#FDBA74"},
            {"bg-orange-400", "#FB923C"}, {"bg-orange-500", "#F97316"},
            {"bg-orange-600", "#EA580C"}, {"bg-orange-700", "#C2410C"},
            {"bg-orange-800", "#9A3412"}, {"bg-orange-900", "#7C2D12"},
            {"bg-amber-50", "#FFFBEB"}, {"bg-amber-100", "#FEF3C7"},
            {"bg-amber-200", "#FDE68A"}, {"bg-amber-300", "#FCD34D"},
            {"bg-amber-400", "#FBBF24"}, {"bg-amber-500", "#F59E0B"},
            {"bg-amber-600", "#D97706"}, {"bg-amber-700", "#B45309"},
            {"bg-amber-800", "#92400E"}, {"bg-amber-900", "#78350F"},
            {"bg-stone-50", "#FAFAF9"}, {"bg-stone-100", "#F5F5F4"},
            {"bg-stone-200", "#E7E5E4"}, {"bg-stone-300", "#D6D3D1"},
            {"bg-stone-400", "#A8A29E"}, {"bg-stone-500", "#78716C"},
            {"bg-stone-600", "#57534E"}, {"bg-stone-700", "#44403C"},
            {"bg-stone-800", "#292524"}, {"bg-stone-900", "#1C1917"},
            {"bg-neutral-50", "#FAFAFA"}, {"bg-neutral-100", "#F5F5F5"},
            {"bg-neutral-200", "#E5E5E5"}, {"bg-neutral-300", "#D4D4D4"},
            {"bg-neutral-400", "#A3A3A3"}, {"bg-neutral-500", "#737373"},
            {"bg-neutral-600", "#525252"}, {"bg-neutral-700", "#404040"},
            {"bg-neutral-800", "#262626"}, {"bg-neutral-900", "#171717"},
            {"bg-zinc-50", "#FAFAFA"}, {"bg-zinc-100", "#F4F4F5"},
            {"bg-zinc-200", "#E4E4E7"}, {"bg-zinc-300", "#D4D4D8"},
            {"bg-zinc-400", "#A1A1AA"}, {"bg-zinc-500", "#71717A"},
            {"bg-zinc-600", "#52525B"}, {"bg-zinc-700", "#3F3F46"},
            {"bg-zinc-800", "#27272A"}, {"bg-zinc-900", "#18181B"},
            {"bg-slate-50", "#F8FAFC"}, {"bg-slate-100", "#F1F5F9"},
            {"bg-slate-200", "#E2E8F0"}, {"bg-slate-300", "#CBD5E1"},
            {"bg-slate-400", "#94A3B8"}, {"bg-slate-500", "#64748B"},
            {"bg-slate-600", "#475569"}, {"bg-slate-700", "#334155"},
            {"bg-slate-800", "#1E293B"}, {"bg-slate-900", "#0F172A"},
        }};
        std::vector<NamedColorList::Entry> entries;
        entries.reserve(rows.size());
        for (const auto &[name, hex] : rows)
            entries.push_back({QLatin1String(hex), QLatin1String(name)});
        return NamedColorList(std::move(entries));
    }();
    return list;
}

const NamedColorList &materialColors()
{
    static const NamedColorList list = [] {
        QFile file(QStringLiteral(":/ColorTools/material_colors.json"));
        if (!file.open(QIODevice::ReadOnly))
            return NamedColorList();
        return NamedColorList::fromJson(file.readAll()).value_or(NamedColorList());
    }();
    return list;
}

} // namespace ColorInspectorColorLists

namespace ColorMatches {

Match closestWebSafeColor(const ColorExtensions::RGB &color)
{
    static constexpr std::array<int, 6> levels {0, 51, 102, 153, 204, 255};
    const auto snap = [](double component) {
        int best = levels[0];
        double bestDifference = std::abs(component - levels[0] / 255.0);
        for (int level : levels) {
            const double difference = std::abs(component - level / 255.0);
            if (difference < bestDifference) {
                bestDifference = difference;
                best = level;
            }
        }
        return best;
    };
    const int r = snap(color.red);
    const int g = snap(color.green);
    const int b = snap(color.blue);
    return Match {{r / 255.0, g / 255.0, b / 255.0}, QString::asprintf("#%02X%02X%02X", r, g, b)};
}

Match closestRow(const NamedColorList &list, const ColorExtensions::RGB &color)
{
    const std::optional<size_t> index = list.nearestIndex(color);
    if (!index)
        return Match {{}, QStringLiteral("unknown")};
    const NamedColorList::Entry &entry = list.entries()[*index];
    return Match {ColorExtensions::rgbFromHex(entry.hex).value_or(ColorExtensions::RGB {}),
                  entry.name};
}

Match closestTailwindColor(const ColorExtensions::RGB &color)
{
    return closestRow(ColorInspectorColorLists::tailwindColors(), color);
}

Match closestMaterialColor(const ColorExtensions::RGB &color)
{
    return closestRow(ColorInspectorColorLists::materialColors(), color);
}

} // namespace ColorMatches
