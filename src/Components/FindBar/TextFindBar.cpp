#include "Components/FindBar/TextFindBar.h"

#include "Components/FindBar/TextFindMatcher.h"

namespace {

FindBar<TextSnapshot, TextRange>::Inputs barInputs(TextFindBar::TextInputs inputs)
{
    FindBar<TextSnapshot, TextRange>::Inputs bar;
    bar.command = inputs.command;
    bar.revision = inputs.revision;
    bar.clearRevision = 0;
    bar.height = 29;
    auto sourceText = std::move(inputs.sourceText);
    auto sourceSnapshot = std::move(inputs.sourceSnapshot);
    bar.source = [sourceText, sourceSnapshot]() -> std::optional<TextSnapshot> {
        if (sourceSnapshot)
            return sourceSnapshot();
        return TextSnapshot(sourceText ? sourceText() : QString());
    };
    bar.findMatches = [](const QString &query, const TextSnapshot &text) {
        return TextFindBar::findRanges(query, text.toString());
    };
    bar.onSelect = std::move(inputs.onSelect);
    bar.onClose = std::move(inputs.onClose);
    return bar;
}

} // namespace

TextFindBar::TextFindBar(TextInputs inputs, QWidget *parent)
    : FindBar<TextSnapshot, TextRange>(barInputs(std::move(inputs)), parent)
{
}

QList<TextRange> TextFindBar::findRanges(const QString &query, const QString &text)
{
    return TextFindMatcher::findRanges(query, text);
}
