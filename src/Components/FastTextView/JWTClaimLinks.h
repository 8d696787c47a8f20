#pragma once

#include "Components/TextViews/TextRange.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class NotificationCenter;

// The time claims of a JSON Web Token payload as links: for each of "exp", "iat" and "nbf"
// that the top-level object holds, the first place in the text where that claim's value
// follows its name. A click sends the value to the Time Inspector.
namespace JWTClaimLinks {

struct Link
{
    TextRange range;
    // The claim, a colon and the value's text form ("exp:42").
    QString value;

    friend bool operator==(const Link &, const Link &) = default;
};

// The claims looked for, in this order.
[[nodiscard]] const QStringList &claimNames();

// The links of TEXT; none when it is not a JSON object.
[[nodiscard]] QList<Link> links(const QString &text);

// The text form of a parsed JSON value, as the platform describes it: an integer's decimal
// digits, a fraction's shortest decimal form, a string as it is, true and false as 1 and 0,
// null as "<null>"; arrays and objects give a multi-line form no text follows a colon with.
[[nodiscard]] QString textForm(const QJsonValue &value);

// The characters of VALUE after "FIELD": in TEXT (the first such place), or nothing.
[[nodiscard]] std::optional<TextRange> findJSONFieldValueRange(const QString &field,
                                                               const QJsonValue &value,
                                                               const QString &text);

// Handles a click on a link whose value is LINK: answers whether it was handled. A text
// "field:value" switches the window to the Time Inspector at once and hands it the value
// 0.1 seconds later; anything else is refused (and logged).
bool handleClick(const QVariant &link, NotificationCenter &center);

} // namespace JWTClaimLinks
