#include "Navigation/ModuleSwitcherRanking.h"
#include "Navigation/ModuleUsage.h"

#include <QCollator>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace ModuleSwitcherRanking {

namespace {

// User-perceived characters of TEXT.
QStringList graphemes(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

} // namespace

std::optional<int> fuzzyMatch(const QString &pattern, const QString &text)
{
    const QStringList wanted = graphemes(pattern.toLower());
    const QStringList characters = graphemes(text.toLower());
    qsizetype next = 0;
    int score = 0;
    qsizetype previous = -1;
    int run = 0;
    for (qsizetype i = 0; i < characters.size() && next < wanted.size(); ++i) {
        if (characters[i] != wanted[next])
            continue;
        if (next == 0 && i == 0)
            score += 15;
        if (next > 0 && i == previous + 1) {
            ++run;
            score += 5 * run;
        } else {
            run = 0;
        }
        score += 1;
        previous = i;
        ++next;
    }
    if (next < wanted.size())
        return std::nullopt;
    return score + std::max<int>(0, 50 - static_cast<int>(characters.size()));
}

double storedLastAccess(Module module)
{
    return ModuleUsage::lastAccessTime(module).value_or(0.0);
}

std::optional<int> score(const QString &searchText, Module module)
{
    const std::optional<int> t = fuzzyMatch(searchText, module.title());
    const std::optional<int> d = fuzzyMatch(searchText, module.description());
    if (t && d)
        return std::max(*t, *d + 10);
    if (t)
        return t;
    return d;
}

std::vector<Module> filteredModules(const QString &searchText, const LastAccess &lastAccess)
{
    struct Entry
    {
        Module module;
        int score;
        double lastAccess;
    };
    std::vector<Entry> entries;
    for (Module module : Module::allCases()) {
        int entryScore = 0;
        if (!searchText.isEmpty()) {
            const std::optional<int> s = score(searchText, module);
            if (!s)
                continue;
            entryScore = *s;
        }
        entries.push_back({module, entryScore, lastAccess(module)});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.lastAccess != b.lastAccess)
            return a.lastAccess > b.lastAccess;
        return collator.compare(a.module.title(), b.module.title()) < 0;
    });
    std::vector<Module> result;
    result.reserve(entries.size());
    for (const Entry &entry : entries)
        result.push_back(entry.module);
    return result;
}

} // namespace ModuleSwitcherRanking
