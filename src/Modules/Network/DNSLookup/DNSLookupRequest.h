#pragma once

#include "Modules/Network/DNSLookup/DNSQueryScope.h"

#include <QMetaType>
#include <QString>

#include <optional>

// Whether the DNS inspector looks a name up or checks its propagation.
enum class DNSInspectorMode : quint8 { lookup, propagation };

[[nodiscard]] QString rawValue(DNSInspectorMode mode);
[[nodiscard]] std::optional<DNSInspectorMode> dnsInspectorModeFromRawValue(const QString &raw);

// What a link hands the DNS inspector: the name, the mode and the record-type choice.
struct DNSInspectorRequest
{
    QString hostname;
    DNSInspectorMode mode = DNSInspectorMode::lookup;
    DNSQueryScope scope = DNSQueryScope::all;

    friend bool operator==(const DNSInspectorRequest &, const DNSInspectorRequest &) = default;
};

Q_DECLARE_METATYPE(DNSInspectorRequest)
