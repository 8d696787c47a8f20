#include "Components/HTTPTextView/HTTPTextHighlighting.h"

#include "Components/TextPatterns/TextLines.h"

#include <algorithm>
#include <limits>

namespace HTTPTextHighlighting {

using TextLines::isNewline;
using TextLines::Line;
using TextLines::lines;
using TextLines::trimmed;

const QList<QStringView> &requestMethods()
{
    static const QList<QStringView> methods{u"GET",   u"POST", u"PUT",    u"DELETE",
                                            u"PATCH", u"HEAD", u"OPTIONS"};
    return methods;
}

QStringView requestMethodOf(QStringView trimmedLine)
{
    for (const QStringView method : requestMethods()) {
        if (trimmedLine.size() > method.size() && trimmedLine.startsWith(method)
            && trimmedLine[method.size()] == u' ')
            return method;
    }
    return {};
}

namespace {

class Collector
{
public:
    Collector(QList<Colouring> &out, qsizetype storageLength) : m_out(out), m_length(storageLength) {}

    void add(qsizetype start, qsizetype length, ThemeToken token, bool bold = false)
    {
        if (length <= 0 || start < 0 || start + length > m_length)
            return;
        m_out.append({{start, length}, token, bold});
    }

private:
    QList<Colouring> &m_out;
    qsizetype m_length;
};

void addVariables(Collector &out, QStringView line, qsizetype lineStart)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype open = line.indexOf(u"{{", from);
        if (open < 0)
            return;
        const qsizetype close = line.indexOf(u"}}", open + 2);
        if (close < 0)
            return;
        out.add(lineStart + open, 2, ThemeToken::variable, true);
        out.add(lineStart + open + 2, close - open - 2, ThemeToken::variable);
        out.add(lineStart + close, 2, ThemeToken::variable, true);
        from = close + 2;
    }
}

// The offset of the first occurrence of WHAT (trimmed, not empty) in LINE from FROM up to TO.
qsizetype occurrence(QStringView line, QStringView what, qsizetype from, qsizetype to)
{
    const qsizetype at = line.mid(0, to).indexOf(what, from);
    return at;
}

} // namespace

QList<Colouring> highlightVariables(QStringView line, qsizetype lineStartIndex)
{
    QList<Colouring> result;
    Collector out(result, std::numeric_limits<qsizetype>::max() / 2);
    addVariables(out, line, lineStartIndex);
    return result;
}

QList<Colouring> highlightLines(QStringView piece, qsizetype startIndex, qsizetype storageLength)
{
    QList<Colouring> result;
    Collector out(result, storageLength);
    bool inHeaders = false;
    for (const Line &entry : lines(piece)) {
        const QStringView line = entry.text;
        const qsizetype lineStart = startIndex + entry.start;
        const QStringView trim = trimmed(line);

        // File variable; the line still goes through the rules below.
        if (trim.startsWith(u'@') && line.contains(u'=')) {
            const qsizetype at = line.indexOf(u'@');
            const qsizetype equals = line.indexOf(u'=');
            out.add(lineStart + at, 1, ThemeToken::keywordOther);
            if (equals > at) {
                const QStringView name = trimmed(line.mid(at + 1, equals - at - 1));
                if (!name.isEmpty()) {
                    const qsizetype found = occurrence(line, name, at + 1, equals);
                    if (found >= 0)
                        out.add(lineStart + found, name.size(), ThemeToken::variable);
                }
            }
            const QStringView value = trimmed(line.mid(equals + 1));
            if (!value.isEmpty()) {
                const qsizetype found = line.indexOf(value, equals + 1);
                if (found >= 0)
                    out.add(lineStart + found, value.size(), ThemeToken::string);
            }
        }

        if (trim.startsWith(u"###")) {
            const qsizetype hashes = line.indexOf(u"###");
            out.add(lineStart + hashes, 3, ThemeToken::comment);
            const qsizetype rest = line.size() - hashes - 3;
            if (rest > 0)
                out.add(lineStart + hashes + 3, rest, ThemeToken::type);
            inHeaders = false;
        } else if (trim.startsWith(u"# @name ") || trim == u"# @name") {
            const qsizetype hash = line.indexOf(u'#');
            out.add(lineStart + hash, 1, ThemeToken::comment);
            const qsizetype keyword = line.indexOf(u"@name", hash + 1);
            if (keyword >= 0) {
                out.add(lineStart + keyword, 5, ThemeToken::keywordOther);
                const QStringView name = trimmed(line.mid(keyword + 5));
                if (!name.isEmpty()) {
                    const qsizetype found = line.indexOf(name, keyword + 5);
                    if (found >= 0)
                        out.add(lineStart + found, name.size(), ThemeToken::variable);
                }
            }
        } else if (trim.startsWith(u'#')) {
            out.add(lineStart, line.size(), ThemeToken::comment);
        } else if (const QStringView method = requestMethodOf(trim); !method.isEmpty()) {
            const qsizetype at = line.indexOf(method);
            out.add(lineStart + at, method.size(), ThemeToken::keyword, true);
            inHeaders = true;
        } else if (trim.isEmpty()) {
            inHeaders = false;
        } else if (inHeaders) {
            const qsizetype colon = line.indexOf(u':');
            if (colon >= 0) {
                out.add(lineStart, colon, ThemeToken::entityName);
                out.add(lineStart + colon, 1, ThemeToken::punctuation);
                out.add(lineStart + colon + 1, line.size() - colon - 1, ThemeToken::string);
            }
        }

        addVariables(out, line, lineStart);
    }
    return result;
}

qsizetype incrementalPassStart(QStringView text, qsizetype lineStart)
{
    // The lines before LINE_START from the last to the first, read in place: typing far
    // down a large file must not cut everything above it into lines.
    qsizetype end = std::clamp<qsizetype>(lineStart, 0, text.size());
    while (true) {
        qsizetype start = end;
        while (start > 0 && !isNewline(text[start - 1]))
            --start;
        const QStringView trim = trimmed(text.mid(start, end - start));
        if (trim.startsWith(u"###") || !requestMethodOf(trim).isEmpty())
            return start;
        if (start == 0)
            return 0;
        end = start - 1;
    }
}

} // namespace HTTPTextHighlighting
