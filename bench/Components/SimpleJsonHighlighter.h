#pragma once

// A small JSON highlighter for benchmarks and tests of the code editor: strings, keys, numbers,
// literals and punctuation, with lexer checkpoints every 4,096 units as its document cache, so
// colouring a window costs the window, not the document.

#include "Components/CodeEditor/SyntaxHighlighter.h"

#include <QColor>

#include <vector>

struct SimpleJsonCheckpoint
{
    qsizetype offset = 0;
    bool inString = false;
};

using SimpleJsonCache = std::vector<SimpleJsonCheckpoint>;

class SimpleJsonHighlighter final : public SyntaxHighlighterOf<SimpleJsonCache>
{
public:
    static constexpr qsizetype checkpointInterval = 4096;

    QColor keyColor{0x0b, 0x5f, 0xa5};
    QColor stringColor{0xa3, 0x15, 0x15};
    QColor numberColor{0x09, 0x86, 0x58};
    QColor literalColor{0x00, 0x00, 0xff};
    QColor punctuationColor{0x80, 0x80, 0x80};

    SimpleJsonCache makeDocumentCache(const TextSnapshot &text) const override
    {
        SimpleJsonCache cache{{0, false}};
        bool inString = false;
        bool escaped = false;
        qsizetype next = checkpointInterval;
        text.forEachChunk(0, text.length(), [&](QStringView chunk, qsizetype start) {
            for (qsizetype i = 0; i < chunk.size(); ++i) {
                const qsizetype at = start + i;
                if (at == next) {
                    cache.push_back({at, inString});
                    next += checkpointInterval;
                }
                const QChar ch = chunk.at(i);
                if (inString) {
                    if (escaped)
                        escaped = false;
                    else if (ch == u'\\')
                        escaped = true;
                    else if (ch == u'"' || ch == u'\n')
                        inString = false;
                } else if (ch == u'"') {
                    inString = true;
                }
            }
            return true;
        });
        return cache;
    }

    QList<CodeEditorSpan> highlight(const TextSnapshot &text, TextRange range,
                                    const SimpleJsonCache &cache) const override
    {
        QList<CodeEditorSpan> spans;
        SimpleJsonCheckpoint start;
        for (const SimpleJsonCheckpoint &checkpoint : cache) {
            if (checkpoint.offset > range.location || checkpoint.offset > text.length())
                break;
            start = checkpoint;
        }
        // A string may reach past the range; read a little further to see how it ends.
        const qsizetype end = std::min(text.length(), range.end() + 256);
        const QString s = text.mid(start.offset, end - start.offset);
        const qsizetype base = start.offset;
        qsizetype i = 0;
        auto add = [&](qsizetype from, qsizetype to, const QColor &color) {
            if (base + to > range.location && base + from < range.end())
                spans.append({{base + from, to - from}, color, std::nullopt, std::nullopt});
        };
        auto scanString = [&](qsizetype from) {
            qsizetype j = from;
            bool escaped = false;
            while (j < s.size()) {
                const QChar ch = s.at(j);
                if (escaped)
                    escaped = false;
                else if (ch == u'\\')
                    escaped = true;
                else if (ch == u'"') {
                    ++j;
                    break;
                } else if (ch == u'\n')
                    break;
                ++j;
            }
            return j;
        };
        if (start.inString) {
            const qsizetype j = scanString(0);
            add(0, j, stringColor);
            i = j;
        }
        while (i < s.size() && base + i < range.end()) {
            const QChar ch = s.at(i);
            if (ch == u'"') {
                const qsizetype j = scanString(i + 1);
                qsizetype k = j;
                while (k < s.size() && (s.at(k) == u' ' || s.at(k) == u'\t'))
                    ++k;
                add(i, j, k < s.size() && s.at(k) == u':' ? keyColor : stringColor);
                i = j;
            } else if (ch == u'-' || ch.isDigit()) {
                qsizetype j = i + 1;
                while (j < s.size() && (s.at(j).isDigit() || s.at(j) == u'.' || s.at(j) == u'e' || s.at(j) == u'E'
                                        || s.at(j) == u'+' || s.at(j) == u'-'))
                    ++j;
                add(i, j, numberColor);
                i = j;
            } else if (ch.isLetter()) {
                qsizetype j = i + 1;
                while (j < s.size() && s.at(j).isLetter())
                    ++j;
                add(i, j, literalColor);
                i = j;
            } else if (ch == u'{' || ch == u'}' || ch == u'[' || ch == u']' || ch == u',' || ch == u':') {
                add(i, i + 1, punctuationColor);
                ++i;
            } else {
                ++i;
            }
        }
        return spans;
    }
};
