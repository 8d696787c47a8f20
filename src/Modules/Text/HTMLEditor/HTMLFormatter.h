#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The HTML editor's own reformatter and minifier, used when the script services fail, and the
// clean-up of the minifier service's result. A token-level tool, not a parser: the text is cut
// into tags, comments, declarations, raw-content blocks (script, style, pre, textarea) and text
// runs; a depth counter, not an element stack, gives the indentation (four spaces a level).
// Everything is a pure function, safe on any thread.
namespace HTMLFormatter {

inline constexpr int indentWidth = 4;

// Opening tags with these names raise no depth.
[[nodiscard]] const QStringList &voidTags();
// Elements whose whole block is one token and whose content is no markup.
[[nodiscard]] const QStringList &rawContentTags();

struct RawContentBlock
{
    QString tag;        // lower case
    QString openingTag; // through the first ">", trimmed
    QString content;
    QString closingTag; // as written
};

[[nodiscard]] QString format(const QString &text);
[[nodiscard]] QString minify(const QString &text);
// Style contents minified, JavaScript contents closed with ";"; everything else as it was.
[[nodiscard]] QString normalizeInlineCode(const QString &text);

// Every token in text order. A "<" that starts no token is a token of its own.
[[nodiscard]] QStringList tokenize(const QString &text);
[[nodiscard]] std::optional<QString> tagName(QStringView token);
[[nodiscard]] bool isOpeningTag(QStringView token);
[[nodiscard]] bool isClosingTag(QStringView token);
[[nodiscard]] bool isRawContentBlock(QStringView token);
[[nodiscard]] std::optional<RawContentBlock> rawContentBlock(QStringView token);
[[nodiscard]] QStringList formatRawContentBlock(QStringView token, int depth);
[[nodiscard]] QString minifyRawContentBlock(QStringView token);
[[nodiscard]] QString minifyMarkup(QStringView token);

} // namespace HTMLFormatter

// CSS inside style blocks. Minifying never changes what valid CSS means: spaces that separate
// stay ("and (", "1px + 2px" inside parentheses, the descendant space of "div :first-child"),
// and strings and escapes are copied whole.
namespace CSSFormatter {

// Minified CSS has no space next to these, where that cannot change the meaning.
inline constexpr QStringView compactPunctuation = u"{}:;>,+~()";

[[nodiscard]] QString minify(QStringView css);
// One selector with its "{", one declaration with its ";" or one "}" per line (unindented).
[[nodiscard]] QString format(QStringView css);

} // namespace CSSFormatter

namespace JavaScriptFormatter {

// Trimmed, and closed with ";" unless it already ends with ";", "}" or "{" or is empty.
[[nodiscard]] QString normalizeSemicolons(QStringView script);
// Whether a script element with this opening tag holds JavaScript: no type, an empty type,
// "module" or a JavaScript MIME type. JSON-LD, import maps and templates are not.
[[nodiscard]] bool isJavaScriptBlock(QStringView openingTag);

} // namespace JavaScriptFormatter

namespace InlineContentFormatter {

[[nodiscard]] QString format(QStringView content, QStringView tag);
[[nodiscard]] QString minify(QStringView content, QStringView tag);
// As minify, but a script block that is not JavaScript (by its opening tag) stays as it is.
[[nodiscard]] QString minifyBlock(QStringView content, QStringView tag, QStringView openingTag);

} // namespace InlineContentFormatter
