#include "Modules/Network/WebsiteAudit/HTMLLinkExtractor.h"

#include "Modules/Network/WebsiteAudit/WebsiteAuditOrdering.h"
#include "Modules/Network/WebsiteAudit/WebsiteURLNormalizer.h"

#include <QRegularExpression>

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory_resource>
#include <numeric>
#include <vector>

namespace {

// One compound selector: an optional tag name and attributes that must be present.
struct Compound
{
    QByteArray tag;
    std::vector<QByteArray> attributes;
    bool childOfPrevious = false; // ">" before it; else a descendant (or the first)
};
using ComplexSelector = std::vector<Compound>;

// Parses the selector forms the extraction uses: "a[href], area[href]", "head > title".
std::vector<ComplexSelector> parseSelector(const char *text)
{
    std::vector<ComplexSelector> list(1);
    bool child = false;
    const char *p = text;
    while (*p) {
        if (*p == ',') {
            list.emplace_back();
            child = false;
            ++p;
        } else if (*p == '>') {
            child = true;
            ++p;
        } else if (*p == ' ') {
            ++p;
        } else {
            Compound compound;
            compound.childOfPrevious = child && !list.back().empty();
            child = false;
            while (*p && *p != '[' && *p != ' ' && *p != ',' && *p != '>')
                compound.tag.append(*p++);
            while (*p == '[') {
                QByteArray attribute;
                for (++p; *p && *p != ']'; ++p)
                    attribute.append(*p);
                if (*p == ']')
                    ++p;
                compound.attributes.push_back(attribute);
            }
            list.back().push_back(std::move(compound));
        }
    }
    return list;
}

const char *tagName(const GumboNode *node)
{
    const GumboElement &element = node->v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    return nullptr;
}

bool isElement(const GumboNode *node)
{
    return node && (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE);
}

bool matchesCompound(const GumboNode *node, const Compound &compound)
{
    if (!isElement(node))
        return false;
    // Only HTML elements: a "title" inside an inline drawing is an SVG element.
    if (node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return false;
    if (!compound.tag.isEmpty()) {
        const char *name = tagName(node);
        if (!name || compound.tag != name)
            return false;
    }
    for (const QByteArray &attribute : compound.attributes) {
        if (!gumbo_get_attribute(&node->v.element.attributes, attribute.constData()))
            return false;
    }
    return true;
}

bool matchesFrom(const GumboNode *node, const ComplexSelector &selector, size_t index)
{
    if (!matchesCompound(node, selector[index]))
        return false;
    if (index == 0)
        return true;
    const bool child = selector[index].childOfPrevious;
    for (const GumboNode *up = node->parent; isElement(up); up = up->parent) {
        if (matchesFrom(up, selector, index - 1))
            return true;
        if (child)
            return false;
    }
    return false;
}

// Elements of the document in document order, visited without recursion.
template<typename Visit>
void forEachElement(const GumboNode *root, Visit &&visit)
{
    std::vector<const GumboNode *> stack{root};
    while (!stack.empty()) {
        const GumboNode *node = stack.back();
        stack.pop_back();
        if (!isElement(node))
            continue;
        visit(node);
        const GumboVector &children = node->v.element.children;
        for (unsigned i = children.length; i > 0; --i)
            stack.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
    }
}

std::vector<const GumboNode *> select(const GumboNode *root, const char *selectorText)
{
    const auto selectors = parseSelector(selectorText);
    std::vector<const GumboNode *> found;
    forEachElement(root, [&](const GumboNode *node) {
        for (const ComplexSelector &selector : selectors) {
            if (!selector.empty() && matchesFrom(node, selector, selector.size() - 1)) {
                found.push_back(node);
                break;
            }
        }
    });
    return found;
}

const GumboAttribute *attribute(const GumboNode *node, const char *name)
{
    return gumbo_get_attribute(&node->v.element.attributes, name);
}

bool hasAttribute(const GumboNode *node, const char *name) { return attribute(node, name); }

QString attributeValue(const GumboNode *node, const char *name)
{
    const GumboAttribute *found = attribute(node, name);
    return found ? QString::fromUtf8(found->value) : QString();
}

bool isBlockBoundary(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_BR: case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_LI: case GUMBO_TAG_UL:
    case GUMBO_TAG_OL: case GUMBO_TAG_TR: case GUMBO_TAG_TD: case GUMBO_TAG_TH: case GUMBO_TAG_H1:
    case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6:
    case GUMBO_TAG_SECTION: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_HEADER: case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_NAV: case GUMBO_TAG_BLOCKQUOTE: case GUMBO_TAG_PRE: case GUMBO_TAG_TABLE:
    case GUMBO_TAG_DT: case GUMBO_TAG_DD: case GUMBO_TAG_HR: case GUMBO_TAG_MAIN: case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_FORM: case GUMBO_TAG_FIGURE: case GUMBO_TAG_FIGCAPTION: case GUMBO_TAG_ADDRESS:
        return true;
    default:
        return false;
    }
}

// The element's text and its descendants', runs of white space made one blank, ends trimmed.
// Script and style hold code, not text; block elements and line breaks separate words.
QString normalisedText(const GumboNode *root)
{
    QByteArray raw;
    std::vector<const GumboNode *> stack{root};
    while (!stack.empty()) {
        const GumboNode *node = stack.back();
        stack.pop_back();
        if (!node) { // marks the end of a block element
            raw.append(' ');
            continue;
        }
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            raw.append(node->v.text.text);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboTag tag = node->v.element.tag;
            if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE)
                break;
            const bool block = node != root && isBlockBoundary(tag);
            if (block) {
                raw.append(' ');
                stack.push_back(nullptr);
            }
            const GumboVector &children = node->v.element.children;
            for (unsigned i = children.length; i > 0; --i)
                stack.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
            break;
        }
        default:
            break;
        }
    }
    const QString text = QString::fromUtf8(raw);
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            pendingSpace = !out.isEmpty();
        } else {
            if (pendingSpace)
                out.append(u' ');
            pendingSpace = false;
            out.append(c);
        }
    }
    return out;
}

qint64 wordCount(const QString &text)
{
    qint64 words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

// A srcset's candidate addresses: pieces between commas, each its first non-blank run.
QStringList imageCandidates(const QString &srcset)
{
    QStringList candidates;
    for (const QString &piece : srcset.split(u',', Qt::SkipEmptyParts)) {
        qsizetype start = 0;
        while (start < piece.size() && piece[start].isSpace())
            ++start;
        qsizetype end = start;
        while (end < piece.size() && !piece[end].isSpace())
            ++end;
        if (end > start)
            candidates.append(piece.mid(start, end - start));
    }
    return candidates;
}

template<typename T, typename KeyOf>
void sortByKeys(QList<T> &items, KeyOf &&keysOf)
{
    struct Keyed
    {
        QByteArray first, second;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto [first, second] = keysOf(items[i]);
        keyed.push_back({WebsiteAuditOrdering::sortKey(first), WebsiteAuditOrdering::sortKey(second), i});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (const int c = a.first.compare(b.first); c != 0)
            return c < 0;
        return a.second < b.second;
    });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (const Keyed &entry : keyed)
        sorted.append(std::move(items[entry.index]));
    items = std::move(sorted);
}

// gumbo allocates into an arena that is dropped whole: no per-node frees, and no recursive
// tree destruction that a deeply nested hostile page could drive off the stack.
void *arenaAllocate(void *userdata, size_t size)
{
    return static_cast<std::pmr::monotonic_buffer_resource *>(userdata)->allocate(
        size ? size : 1, alignof(std::max_align_t));
}
void arenaFree(void *, void *) {}

bool endsItselfOrHasNoContent(const QByteArray &name)
{
    static const QSet<QByteArray> names = {
        "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
        "track", "wbr", "param", "keygen", "p", "li", "dt", "dd", "option", "optgroup", "tr",
        "td", "th", "tbody", "thead", "tfoot", "colgroup", "rb", "rt", "rp", "html", "head",
        "body"};
    return names.contains(name);
}

// The tree builder checks scopes along the stack of open elements, so its time grows with the
// square of the nesting depth: markup nested deeper than any real page is cut where it passes
// this depth (a rough count of open elements that need an end tag).
constexpr int kMaximumNesting = 2048;

qsizetype nestingCut(const QByteArray &html)
{
    int depth = 0;
    const char *data = html.constData();
    const qsizetype size = html.size();
    for (qsizetype i = 0; i + 1 < size; ++i) {
        if (data[i] != '<')
            continue;
        const bool closing = data[i + 1] == '/';
        qsizetype j = i + (closing ? 2 : 1);
        QByteArray name;
        while (j < size && name.size() < 16 && std::isalnum(static_cast<unsigned char>(data[j])))
            name.append(char(std::tolower(static_cast<unsigned char>(data[j++]))));
        if (name.isEmpty() || !std::isalpha(static_cast<unsigned char>(name[0])) || endsItselfOrHasNoContent(name))
            continue;
        if (closing) {
            depth = std::max(0, depth - 1);
            continue;
        }
        const qsizetype close = html.indexOf('>', j);
        if (close > 0 && data[close - 1] == '/')
            continue;
        if (++depth > kMaximumNesting)
            return i;
    }
    return size;
}

} // namespace

namespace HTMLLinkExtractor {

std::optional<ExtractedWebsitePageContent> content(const QByteArray &html, const QString &baseURL)
{
    std::pmr::monotonic_buffer_resource arena(std::max<size_t>(64 * 1024, size_t(html.size()) * 4));
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = arenaAllocate;
    options.deallocator = arenaFree;
    options.userdata = &arena;
    options.max_errors = 0;
    const qsizetype length = nestingCut(html);
    GumboOutput *output = gumbo_parse_with_options(&options, html.constData(), size_t(length));
    if (!output || !output->root)
        return std::nullopt;
    const GumboNode *root = output->root;

    // A base element's address replaces the page's for relative references.
    QString base = baseURL;
    for (const GumboNode *element : select(root, "base[href]")) {
        if (auto resolved = WebsiteURLNormalizer::resolvedLink(attributeValue(element, "href"), baseURL))
            base = *resolved;
        break;
    }
    const auto resolve = [&](const QString &reference) {
        return WebsiteURLNormalizer::resolvedLink(reference, base);
    };

    ExtractedWebsitePageContent content;
    for (const GumboNode *element : select(root, "a[href], area[href]")) {
        const QString href = attributeValue(element, "href");
        if (auto url = resolve(href))
            content.links.append({*std::move(url), normalisedText(element), href});
    }
    sortByKeys(content.links, [](const ExtractedWebsiteLink &link) {
        return std::pair(link.url, link.anchorText);
    });

    for (const GumboNode *element : select(root, "img")) {
        const bool hasAlt = hasAttribute(element, "alt");
        const std::optional<QString> alt = hasAlt ? std::optional(attributeValue(element, "alt").trimmed())
                                                  : std::nullopt;
        QList<std::pair<QString, QString>> candidates;
        if (hasAttribute(element, "src")) {
            const QString src = attributeValue(element, "src");
            if (auto url = resolve(src))
                candidates.append({src, *url});
        }
        if (hasAttribute(element, "srcset")) {
            for (const QString &candidate : imageCandidates(attributeValue(element, "srcset"))) {
                if (auto url = resolve(candidate))
                    candidates.append({candidate, *url});
            }
        }
        QSet<QString> seen;
        for (const auto &[written, url] : candidates) {
            if (seen.contains(url))
                continue;
            content.images.append({url, alt, hasAlt, seen.isEmpty(), written});
            seen.insert(url);
        }
    }
    for (const GumboNode *element : select(root, "source[srcset]")) {
        for (const QString &candidate : imageCandidates(attributeValue(element, "srcset"))) {
            if (auto url = resolve(candidate))
                content.images.append({*url, std::nullopt, false, false, candidate});
        }
    }
    sortByKeys(content.images, [](const ExtractedWebsiteImage &image) {
        return std::pair(image.url, image.originalSource);
    });

    for (const GumboNode *element : select(root, "head > title"))
        content.metadata.titles.append(normalisedText(element));
    QStringList robots;
    for (const GumboNode *element : select(root, "meta[name]")) {
        const QString name = attributeValue(element, "name").toLower();
        if (name == u"description")
            content.metadata.descriptions.append(attributeValue(element, "content").trimmed());
        if ((name == u"robots" || name.contains(u"bot")) && hasAttribute(element, "content"))
            robots.append(attributeValue(element, "content"));
    }
    for (const GumboNode *element : select(root, "h1"))
        content.metadata.headings.append(normalisedText(element));
    for (const GumboNode *element : select(root, "body")) {
        content.metadata.wordCount = wordCount(normalisedText(element));
        break;
    }

    for (const GumboNode *element : select(root, "link[rel][href]")) {
        const QStringList rel = attributeValue(element, "rel").toLower().split(
            QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (!rel.contains(QStringLiteral("canonical")))
            continue;
        if (auto url = resolve(attributeValue(element, "href"));
            url && !content.indexing.canonicalURLs.contains(*url))
            content.indexing.canonicalURLs.append(*url);
    }
    content.indexing.htmlRobotsDirectives = robotsDirectives(robots);
    return content;
}

QSet<QString> robotsDirectives(const QStringList &texts)
{
    QSet<QString> directives;
    for (const QString &text : texts) {
        const QString lower = text.toLower();
        qsizetype start = -1;
        for (qsizetype i = 0; i <= lower.size(); ++i) {
            const bool cut = i == lower.size() || lower[i] == u',' || lower[i] == u';' || lower[i].isSpace();
            if (cut) {
                if (start >= 0)
                    directives.insert(lower.mid(start, i - start));
                start = -1;
            } else if (start < 0) {
                start = i;
            }
        }
    }
    if (directives.contains(QStringLiteral("none"))) {
        directives.insert(QStringLiteral("noindex"));
        directives.insert(QStringLiteral("nofollow"));
    }
    return directives;
}

} // namespace HTMLLinkExtractor
