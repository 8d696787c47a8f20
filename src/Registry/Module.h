#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

#include <array>
#include <optional>
#include <span>

// The sidebar groups, in display order. Three of them hold no tool to list.
class ModuleGroup final
{
public:
    enum Case : quint8 {
        general,
        converters,
        data,
        encodingTools,
        textTools,
        networkTools,
        generators,
        graphicsTools,
    };
    static constexpr int caseCount = 8;

    constexpr ModuleGroup() = default;
    constexpr ModuleGroup(Case value) : m_case(value) { } // NOLINT: a case is a group

    [[nodiscard]] constexpr Case value() const { return m_case; }
    constexpr operator Case() const { return m_case; } // NOLINT: switch over groups

    // The display title, which is also the raw value ("Data Tools").
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString rawValue() const { return title(); }

    [[nodiscard]] static const std::array<ModuleGroup, caseCount> &allCases();

private:
    Case m_case = general;
};

// Every screen a main window can show: the dashboard and the 35 tools. This is the one list of
// tools; the sidebar, dashboard, switcher, tool host, router and menus all read it.
//
// The raw value is the title. Each case also carries a persistence identifier (stored only by
// the favourites), an icon name, a description, a group, whether it has an inspector pane and
// what the tool host hands its root view. What a window records of each tool's use is kept
// beside the navigation that records it (Navigation/ModuleUsage.h).
class Module final
{
public:
    enum Case : quint8 {
        dashboard,
        appBundleInspector,
        converter,
        codeStatistics,
        csvEditor,
        encoder,
        json,
        hexViewer,
        jwt,
        timeInspector,
        cronInspector,
        urlEditor,
        dataGenerator,
        hasher,
        passwordGenerator,
        regex,
        htmlEditor,
        markdown,
        textCompare,
        textInspector,
        indexNow,
        websiteAudit,
        certificateInspector,
        dnsInspector,
        ipLookup,
        networkInformation,
        portScanner,
        speedTest,
        whois,
        httpClient,
        base64Image,
        colorInspector,
        colorPalettes,
        ruler,
        svgEditor,
        tailwindColors,
    };
    static constexpr int caseCount = 36;

    // What the tool host hands a screen's root view when it builds it.
    enum class ViewInput : quint8 {
        windowID, // the window identifier, for the tool's per-window keys and files
        nothing, // no per-window state
        modelContext, // the window's object-store context (the speed test)
        selection, // the window's selected-tool binding (the dashboard)
    };

    constexpr Module() = default;
    constexpr Module(Case value) : m_case(value) { } // NOLINT: a case is a module

    [[nodiscard]] constexpr Case value() const { return m_case; }
    constexpr operator Case() const { return m_case; } // NOLINT: switch over modules

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString rawValue() const { return title(); }
    [[nodiscard]] QString persistenceID() const;
    [[nodiscard]] QString icon() const;
    [[nodiscard]] QString description() const;
    [[nodiscard]] ModuleGroup group() const;
    [[nodiscard]] bool hasInspector() const;
    [[nodiscard]] ViewInput viewInput() const;
    [[nodiscard]] Module id() const { return *this; }

    // All 36 cases in declaration order, dashboard first.
    [[nodiscard]] static const std::array<Module, caseCount> &allCases();
    // The 35 cases other than the dashboard, in declaration order.
    [[nodiscard]] static std::span<const Module> toolModules();
    // The case whose title is exactly RAW (case-sensitive, whole string).
    [[nodiscard]] static std::optional<Module> fromRawValue(const QString &raw);

private:
    Case m_case = dashboard;
};

inline size_t qHash(Module module, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(module.value()), seed);
}
inline size_t qHash(ModuleGroup group, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(group.value()), seed);
}

Q_DECLARE_METATYPE(Module)
