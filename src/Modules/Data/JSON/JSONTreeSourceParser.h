#pragma once

#include "Modules/Data/JSON/JSONTreeDocument.h"
#include "Services/ServiceResult.h"

#include <QString>

// Why a text did not parse into a tree. The cases are numbered in declaration order; the text
// form is the case name with its payload in parentheses, the offset always last:
// "trailingContent(118)", "expectedCommaOrTerminator(\"]\", 57)", "unexpectedEnd".
struct JSONNodeSourceParserError
{
    enum class Kind {
        trailingContent,
        expectedObjectKey,
        expectedString,
        expectedColon,
        expectedCommaOrTerminator,
        invalidString,
        invalidNumber,
        unexpectedToken,
        unexpectedEnd,
        // A container opened deeper than the parser's nesting bound (offset of its bracket).
        nestingTooDeep,
        // A text longer than the outline can address (no offset).
        documentTooLarge,
    };

    Kind kind = Kind::unexpectedEnd;
    qsizetype offset = 0; // UTF-16 units; not part of unexpectedEnd and documentTooLarge
    QString terminator;   // "}" or "]" for expectedCommaOrTerminator

    [[nodiscard]] bool hasOffset() const
    {
        return kind != Kind::unexpectedEnd && kind != Kind::documentTooLarge;
    }
    [[nodiscard]] QString description() const;

    friend bool operator==(const JSONNodeSourceParserError &, const JSONNodeSourceParserError &) = default;
};

// The position-keeping parser behind the JSON tree: strict JSON for structure and keys, lenient
// for string values (scanned, not decoded). One pass over the UTF-16 units with an explicit
// stack, so hostile nesting fails with nestingTooDeep instead of exhausting the thread's stack.
// Stateless; any thread.
class JSONTreeSourceParser final
{
public:
    // Containers may nest this deep; one more level fails with nestingTooDeep.
    static constexpr int maximumNestingDepth = 1000;
    // Longest text the outline addresses, in UTF-16 units.
    static constexpr qsizetype maximumLength = qsizetype(UINT32_MAX) - 1;

    [[nodiscard]] static ServiceResult<JSONTreeDocument, JSONNodeSourceParserError>
    parse(const QString &text);

    // A JSON string literal (quotes included) decoded with the RFC 8259 escapes; nothing when it
    // is not a valid literal (a bad escape, a raw control character, an unpaired surrogate).
    [[nodiscard]] static std::optional<QString> decodeStringLiteral(QStringView literal);
};
