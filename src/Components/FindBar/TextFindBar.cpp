#include "Components/FindBar/TextFindBar.h"

#include "Components/FindBar/TextFindMatcher.h"

namespace {

FindBar<QString, TextRange>::Inputs barInputs(TextFindBar::TextInputs inputs)
{
    FindBar<QString, TextRange>::Inputs bar;
    bar.command = inputs.command;
    bar.revision = inputs.revision;
    bar.clearRevision = 0;
    bar.height = 29;
    auto sourceText = std::move(inputs.sourceText);
    bar.source = [sourceText]() -> std::optional<QString> { return sourceText ? sourceText() : QString(); };
    bar.findMatches = &TextFindBar::findRanges;
    bar.onSelect = std::move(inputs.onSelect);
    bar.onClose = std::move(inputs.onClose);
    return bar;
}

} // namespace

TextFindBar::TextFindBar(TextInputs inputs, QWidget *parent)
    : FindBar<QString, TextRange>(barInputs(std::move(inputs)), parent)
{
}

QList<TextRange> TextFindBar::findRanges(const QString &query, const QString &text)
{
    return TextFindMatcher::findRanges(query, text);
}
