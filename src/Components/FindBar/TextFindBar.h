#pragma once

#include "Components/CodeEditor/TextSnapshot.h"
#include "Components/FindBar/FindBar.h"
#include "Components/TextViews/TextRange.h"

#include <QString>

// The find bar over plain text, as the JSON, HTML, Markdown and SVG editors and the Text
// Inspector use it: 29 points high, searching the tool's current text literally and
// case-insensitively (TextFindMatcher), reporting matches as UTF-16 ranges.
class TextFindBar final : public FindBar<TextSnapshot, TextRange>
{
public:
    struct TextInputs
    {
        int revision = 0;
        std::optional<TextFindCommand> command;
        std::function<QString()> sourceText;
        // The same as a snapshot, which is made whole on the search's own thread: a tool whose
        // text may run to megabytes gives this one.
        std::function<TextSnapshot()> sourceSnapshot;
        std::function<void(const std::optional<TextRange> &)> onSelect;
        std::function<void()> onClose;
    };

    explicit TextFindBar(TextInputs inputs, QWidget *parent = nullptr);

    [[nodiscard]] static QList<TextRange> findRanges(const QString &query, const QString &text);
};
