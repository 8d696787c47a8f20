#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// GitHub-flavoured Markdown (tables, strikethrough, autolinks, task lists) rendered to HTML
// with cmark-gfm, raw HTML left out, every heading given the identity its plain text makes
// (headingAnchor()) so a page can be scrolled to it. Shared by the tools that show Markdown
// documents; pure and thread-safe.
namespace MarkdownRenderer {

// The text split at every character that is not a letter, digit or combining mark, each piece
// lower-cased, joined with "-" (empty pieces kept): "Character Escapes" gives
// "character-escapes", "Grouping  Constructs" gives "grouping--constructs".
[[nodiscard]] QString headingAnchor(const QString &plainText);

// The UTF-8 text of the resource at PATH; nothing when it is missing or not UTF-8.
[[nodiscard]] std::optional<QString> bundledDocument(const QString &path);

// The document's body HTML; HEADING_ANCHORS receives the identities in document order.
[[nodiscard]] QString renderBody(const QString &markdown, QStringList *headingAnchors = nullptr);

// Colours and sizes of a rendered page.
struct PageStyle
{
    bool isDark = false;
    double fontSize = 13;
    QString tableBorder = QStringLiteral("rgba(128, 128, 128, 0.2)");
    QString tableBackground; // empty: none
    double tableBottomPadding = 16;
    // Rules laid over the basic theme (a tool's own text and block styles); empty: none.
    QString overrideCSS;
};

// The page's style sheet: the basic theme, then STYLE's overrides.
[[nodiscard]] QString styleSheet(const PageStyle &style);

// A whole page: the style sheet, then PREFIX_HTML (the caller's own markup), then the body.
[[nodiscard]] QString renderPage(const QString &markdown, const PageStyle &style,
                                 const QString &prefixHTML = {});
// A page of STYLE around BODY_HTML, already rendered.
[[nodiscard]] QString pageShell(const PageStyle &style, const QString &bodyHTML);

} // namespace MarkdownRenderer
