#pragma once

#include <QList>
#include <QString>

// One candidate of a pasted domain list: the normalised text (never empty) and whether it is a
// valid domain name.
struct ParsedWhoisDomain
{
    QString value;
    bool isValid = false;
    friend bool operator==(const ParsedWhoisDomain &, const ParsedWhoisDomain &) = default;
};

// Turns the bulk check's free-form text into distinct candidates in order of first occurrence.
// Entries that cannot be domains stay in the list, marked invalid. Pure; any thread.
namespace WhoisBulkDomainParser {

// Cut at white space, line breaks, "," and ";"; each piece normalised, repeats dropped, the
// rest validated.
[[nodiscard]] QList<ParsedWhoisDomain> parse(const QString &text);
// A URL's host, or the text before the first "/"; outer dots removed; lower case. May be empty.
[[nodiscard]] QString normalize(const QString &entry);
// At most 253 characters, at least one dot, every label 1 to 63 letters, digits or hyphens,
// not starting or ending with a hyphen.
[[nodiscard]] bool isValid(const QString &value);

} // namespace WhoisBulkDomainParser
