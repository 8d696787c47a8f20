#pragma once

#include "Modules/Network/DNS/DNSRecord.h"

#include <QMetaType>
#include <QString>

#include <optional>

#include <array>

// Whether the DNS inspector looks a name up or checks its propagation.
enum class DNSInspectorMode : quint8 { lookup, propagation };

inline constexpr std::array<DNSInspectorMode, 2> kDNSInspectorModes {DNSInspectorMode::lookup,
                                                                    DNSInspectorMode::propagation};

// "lookup", "propagation".
[[nodiscard]] QString rawValue(DNSInspectorMode mode);
[[nodiscard]] std::optional<DNSInspectorMode> dnsInspectorModeFromRawValue(const QString &raw);
// "Lookup", "Propagation".
[[nodiscard]] QString title(DNSInspectorMode mode);

// What a link hands the DNS inspector: the name (not yet normalised), the mode and the
// record-type choice.
struct DNSInspectorRequest
{
    QString hostname;
    DNSInspectorMode mode = DNSInspectorMode::lookup;
    DNSQueryScope scope = DNSQueryScope::all;

    friend bool operator==(const DNSInspectorRequest &, const DNSInspectorRequest &) = default;
};

Q_DECLARE_METATYPE(DNSInspectorRequest)
