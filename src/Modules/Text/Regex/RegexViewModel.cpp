#include "Modules/Text/Regex/RegexViewModel.h"

#include "Extensions/NamedColors.h"
#include "Extensions/NotificationNames.h"
#include "Modules/Text/Regex/RegexReplacementTemplate.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QThreadPool>

#include <array>

namespace {

const QString kDidLoadDemoKey = QStringLiteral("regex.didLoadDemo");
const QString kInvalid = QStringLiteral("Invalid regular expression");

QColor named(const char *family, bool isDark)
{
    const QString name = QString::fromLatin1(family) + (isDark ? QStringLiteral("_800") : QStringLiteral("_200"));
    return NamedColors::color(name).value_or(QColor(Qt::gray));
}

std::optional<QString> readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

} // namespace

namespace RegexLayoutModes {

QString rawValue(RegexLayoutMode mode)
{
    return mode == RegexLayoutMode::horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical");
}

QString menuLabel(RegexLayoutMode mode)
{
    return mode == RegexLayoutMode::horizontal ? QStringLiteral("Side-by-Side") : QStringLiteral("Stacked");
}

} // namespace RegexLayoutModes

RegexViewModel::RegexViewModel(QString windowID, RegexTesterHost *host, QObject *parent)
    : RegexViewModel(std::move(windowID), host, UserDefaults::standard(), parent)
{
}

RegexViewModel::RegexViewModel(QString windowID, RegexTesterHost *host, UserDefaults &defaults,
                               QObject *parent)
    : QObject(parent), m_windowID(std::move(windowID)), m_host(host), m_defaults(defaults)
{
    NotificationCenter::defaultCenter().addObserver(
        Notifications::setRegexPattern, this, [this](const NotificationCenter::Notification &note) {
            if (m_host && !m_host->isOnScreen())
                return;
            if (note.object.typeId() == QMetaType::QString)
                setPattern(note.object.toString());
        });
}

RegexViewModel::~RegexViewModel() = default;

QString RegexViewModel::key(const char *suffix) const
{
    return QStringLiteral("regex.") + m_windowID + QLatin1String(suffix);
}

QString RegexViewModel::pattern() const
{
    return m_defaults.string(key(".pattern")).value_or(QString());
}

void RegexViewModel::setPattern(const QString &text)
{
    if (text == pattern() && m_defaults.contains(key(".pattern")))
        return;
    m_defaults.setString(key(".pattern"), text);
    validateRegex();
    Q_EMIT inputsChanged();
    scheduleEvaluation();
}

QString RegexViewModel::testData() const
{
    return m_defaults.string(key(".testData")).value_or(QString());
}

void RegexViewModel::setTestData(const QString &text)
{
    if (text == testData() && m_defaults.contains(key(".testData")))
        return;
    m_defaults.setString(key(".testData"), text);
    Q_EMIT inputsChanged();
    scheduleEvaluation();
}

QString RegexViewModel::replace() const
{
    return m_defaults.string(key(".replace")).value_or(QStringLiteral("$0"));
}

void RegexViewModel::setReplace(const QString &text)
{
    if (text == replace() && m_defaults.contains(key(".replace")))
        return;
    m_defaults.setString(key(".replace"), text);
    Q_EMIT inputsChanged();
    scheduleEvaluation();
}

bool RegexViewModel::caseInsensitive() const
{
    return m_defaults.boolValue(key(".options.caseInsensitive"));
}

void RegexViewModel::setCaseInsensitive(bool on)
{
    m_defaults.setBool(key(".options.caseInsensitive"), on);
    validateRegex();
    Q_EMIT inputsChanged();
    scheduleEvaluation();
}

bool RegexViewModel::ignoreMetacharacters() const
{
    return m_defaults.boolValue(key(".options.ignoreMetacharacters"));
}

bool RegexViewModel::anchorsMatchLines() const
{
    return m_defaults.boolValue(key(".options.anchorsMatchLines"));
}

void RegexViewModel::setAnchorsMatchLines(bool on)
{
    m_defaults.setBool(key(".options.anchorsMatchLines"), on);
    validateRegex();
    Q_EMIT inputsChanged();
    scheduleEvaluation();
}

bool RegexViewModel::dotMatchesNewlines() const
{
    return m_defaults.boolValue(key(".options.dotMatchesNewlines"));
}

void RegexViewModel::setDotMatchesNewlines(bool on)
{
    m_defaults.setBool(key(".options.dotMatchesNewlines"), on);
    validateRegex();
    Q_EMIT inputsChanged();
    scheduleEvaluation();
}

bool RegexViewModel::highlightCaptureGroups() const
{
    return m_defaults.boolValue(key(".options.highlightCaptureGroups"));
}

void RegexViewModel::setHighlightCaptureGroups(bool on)
{
    m_defaults.setBool(key(".options.highlightCaptureGroups"), on);
    Q_EMIT inputsChanged();
    Q_EMIT evaluationChanged();
}

RegexLayoutMode RegexViewModel::layoutMode() const
{
    return m_defaults.string(key(".options.layoutMode")) == QStringLiteral("horizontal")
        ? RegexLayoutMode::horizontal
        : RegexLayoutMode::vertical;
}

void RegexViewModel::setLayoutMode(RegexLayoutMode mode)
{
    m_defaults.setString(key(".options.layoutMode"), RegexLayoutModes::rawValue(mode));
    Q_EMIT inputsChanged();
}

bool RegexViewModel::didLoadDemo() const
{
    return m_defaults.boolValue(kDidLoadDemoKey);
}

unsigned RegexViewModel::regexOptions() const
{
    unsigned options = ICURegularExpression::NoOptions;
    if (caseInsensitive())
        options |= ICURegularExpression::CaseInsensitive;
    if (ignoreMetacharacters())
        options |= ICURegularExpression::IgnoreMetacharacters;
    if (anchorsMatchLines())
        options |= ICURegularExpression::AnchorsMatchLines;
    if (dotMatchesNewlines())
        options |= ICURegularExpression::DotMatchesLineSeparators;
    return options;
}

void RegexViewModel::validateRegex()
{
    if (ICURegularExpression::compile(pattern(), regexOptions()))
        m_errorMessage.reset();
    else
        m_errorMessage = kInvalid;
}

const QList<RegexMatch> &RegexViewModel::matches() const
{
    static const QList<RegexMatch> none;
    return m_errorMessage ? none : m_evaluation.matches;
}

QColor RegexViewModel::matchColor(bool isDark)
{
    return named("green", isDark);
}

QColor RegexViewModel::groupColor(qsizetype index, bool isDark)
{
    static constexpr std::array<const char *, 16> palette {
        "purple", "orange", "blue", "red", "cyan", "fuchsia", "lime", "indigo",
        "rose", "teal", "amber", "violet", "yellow", "sky", "pink", "emerald"};
    return named(palette[std::size_t(index % 16)], isDark);
}

QList<HighlightedRange> RegexViewModel::highlightList(bool isDark) const
{
    QList<HighlightedRange> list;
    const bool groups = highlightCaptureGroups();
    for (const RegexMatch &match : matches()) {
        list.append({match.range, matchColor(isDark)});
        if (!groups)
            continue;
        for (qsizetype i = 0; i < match.groupRanges.size(); ++i)
            list.append({match.groupRanges[i], groupColor(i, isDark)});
    }
    return list;
}

void RegexViewModel::screenDidAppear()
{
    if (!didLoadDemo() && pattern().isEmpty() && testData().isEmpty()) {
        if (const auto demo = readResource(QStringLiteral(":/regex/demo-regex-pattern.txt")))
            m_defaults.setString(key(".pattern"), *demo);
        if (const auto demo = readResource(QStringLiteral(":/regex/demo-regex-testdata.txt")))
            m_defaults.setString(key(".testData"), *demo);
        m_defaults.setBool(kDidLoadDemoKey, true);
        validateRegex();
        Q_EMIT inputsChanged();
    }
    scheduleEvaluation();
}

RegexViewModel::Evaluation RegexViewModel::evaluate(const QString &pattern, unsigned options,
                                                    const QString &testData, const QString &replace,
                                                    int timeLimitMs)
{
    Evaluation result;
    const auto expression = ICURegularExpression::compile(pattern, options);
    if (!expression) {
        result.isValid = false;
        result.replacement = testData;
        return result;
    }
    const ICURegularExpression::BoundedMatches found = expression->matchesWithGroups(testData, timeLimitMs);
    if (found.timedOut) {
        // As an invalid pattern: nothing marked, nothing listed, the text unchanged.
        result.isValid = false;
        result.timedOut = true;
        result.replacement = testData;
        return result;
    }
    const RegexReplacementTemplate replacement(replace, expression->groupCount());
    QStringList listed;
    listed.reserve(found.matches.size());
    qsizetype copied = 0;
    result.replacement.reserve(testData.size());
    for (const ICURegularExpression::GroupMatch &hit : found.matches) {
        RegexMatch match;
        match.id = QUuid::createUuid();
        match.range = hit.range;
        match.fullMatch = testData.mid(hit.range.location, hit.range.length);
        for (const std::optional<TextRange> &group : hit.groups) {
            if (!group || group->location < 0 || group->end() > testData.size())
                continue;
            match.groups.append(testData.mid(group->location, group->length));
            match.groupRanges.append(*group);
        }
        listed.append(match.fullMatch);
        result.replacement += QStringView(testData).mid(copied, hit.range.location - copied);
        replacement.expand(testData, [&](int number) -> std::optional<TextRange> {
            if (number == 0)
                return hit.range;
            if (number > hit.groups.size())
                return std::nullopt;
            return hit.groups[number - 1];
        }, result.replacement);
        copied = hit.range.end();
        result.matches.append(std::move(match));
    }
    result.replacement += QStringView(testData).mid(copied);
    result.listText = listed.join(u'\n');
    return result;
}

QString RegexViewModel::stoppedNotice() const
{
    if (!m_evaluation.timedOut)
        return {};
    return QStringLiteral("Stopped after %1 s: the pattern took too long on this text")
        .arg(QString::number(double(kTimeLimitMs) / 1000.0));
}

void RegexViewModel::scheduleEvaluation()
{
    ++m_generation;
    if (m_running) {
        m_pending = true;
        return;
    }
    startEvaluation();
}

void RegexViewModel::startEvaluation()
{
    m_running = true;
    m_pending = false;
    const quint64 generation = m_generation;
    QPointer<RegexViewModel> self(this);
    QThreadPool::globalInstance()->start(
        [self, generation, pattern = pattern(), options = regexOptions(), text = testData(),
         replace = replace()] {
            Evaluation result = evaluate(pattern, options, text, replace);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, generation, result = std::move(result)]() mutable {
                    if (!self)
                        return;
                    self->m_running = false;
                    if (self->m_generation == generation) {
                        self->m_evaluation = std::move(result);
                        Q_EMIT self->evaluationChanged();
                    }
                    if (self->m_pending || self->m_generation != generation)
                        self->startEvaluation();
                },
                Qt::QueuedConnection);
        });
}
