#pragma once

#include "Modules/Data/JSON/JSONTreeDocument.h"

#include <QString>

// The compact pretty printer behind the JSON tool's "Smart" command: small containers of plain
// values stay on one line, larger or deeper ones are broken over several. It formats a parsed
// tree, so members keep their source order (duplicate keys included) and numbers keep the text
// they were written with; strings are written anew from their decoded text. Pure; any thread.
class JSONSmartFormatter final
{
public:
    struct Settings
    {
        QString indentUnit = QStringLiteral("  ");
        // Longest one-line form, in user-perceived characters.
        qsizetype maxLineLength = 200;
        qsizetype maxInlineItems = 4;
        // Deepest level at which a container may stay on one line; the top value is at 0.
        int maxInlineDepth = 5;
    };

    JSONSmartFormatter() = default;
    explicit JSONSmartFormatter(Settings settings) : m_settings(std::move(settings)) {}

    // The text of DOCUMENT's root value. The document's string values must be valid literals
    // (JSONFormatting::smartFormatJSON checks them first).
    [[nodiscard]] QString format(const JSONTreeDocument &document) const;

    // A string as a JSON string literal: backslash, quotation mark, line feed, carriage return
    // and tab escaped by letter, other characters below U+0020 as \u followed by four hex digits.
    [[nodiscard]] static QString quote(QStringView text);

    // Whether TEXT holds at most LIMIT user-perceived characters (grapheme clusters).
    [[nodiscard]] static bool fitsInGraphemes(QStringView text, qsizetype limit);

private:
    class Run;
    Settings m_settings;
};
