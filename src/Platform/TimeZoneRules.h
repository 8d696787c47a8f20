#pragma once

#include <QString>

#include <memory>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

// The one source of time-zone rules for the whole application: the system's tzdata, read
// through QTimeZone and handed to ICU as rule-based zones. ICU's own zone data (2022e in ICU 72)
// predates rule changes the system knows (Mexico dropped daylight-saving time in late 2022), so
// every ICU calendar and formatter gets its zone from here, never from TimeZone::createTimeZone.
namespace TimeZoneRules {

// Whether the system's tzdata has a zone with this IANA identifier.
[[nodiscard]] bool isKnown(const QString &id);
// A fresh ICU zone for ID; nullptr when the identifier names no zone.
[[nodiscard]] std::unique_ptr<icu::TimeZone> create(const QString &id);
// The zone for ID, or for FALLBACKID when ID names no zone, or UTC.
[[nodiscard]] std::unique_ptr<icu::TimeZone> createOr(const QString &id, const QString &fallbackID);
// The machine's zone identifier (the TZ variable or /etc/localtime), "UTC" when unknown.
[[nodiscard]] QString systemZoneID();
// The zone's abbreviation at MILLISECONDS since 1970 ("EST", "+08"); empty when unknown.
[[nodiscard]] QString abbreviation(const QString &id, double milliseconds);

} // namespace TimeZoneRules
