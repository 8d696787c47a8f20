#include "Modules/Data/Cron/CronViewModel.h"

#include "Extensions/NotificationNames.h"
#include "Modules/Data/Cron/CronAnalysis.h"
#include "Platform/NotificationCenter.h"
#include "Platform/TimeContext.h"
#include "Platform/TimeZoneRules.h"
#include "Platform/UserDefaults.h"

#include <unicode/datefmt.h>
#include <unicode/timezone.h>

CronInspectorViewModel::CronInspectorViewModel(QString windowID, const TimeContext &context,
                                               QObject *parent)
    : QObject(parent), m_windowID(std::move(windowID)), m_context(context)
{
    NotificationCenter::defaultCenter().addObserver(
        Notifications::setCronInspectorExpression, this,
        [this](const NotificationCenter::Notification &note) {
            if (note.object.typeId() == QMetaType::QString)
                setExpression(note.object.toString());
        });
}

CronInspectorViewModel::~CronInspectorViewModel() = default;

QString CronInspectorViewModel::expressionKey() const
{
    return QStringLiteral("cronInspector.") + m_windowID + QStringLiteral(".expression");
}

QString CronInspectorViewModel::expression() const
{
    return UserDefaults::standard().string(expressionKey()).value_or(defaultExpression());
}

void CronInspectorViewModel::setExpression(const QString &text)
{
    const bool changed = text != expression();
    UserDefaults::standard().setString(expressionKey(), text);
    if (changed)
        Q_EMIT expressionChanged();
}

void CronInspectorViewModel::choosePreset(CronPreset preset)
{
    setExpression(CronPresets::expression(preset));
}

CronInspection CronInspectorViewModel::inspection() const
{
    return CronInspector::inspect(expression(), m_context);
}

QStringList CronInspectorViewModel::runTexts(const CronInspection &inspection) const
{
    const QString key = m_context.zoneID() + QLatin1Char('|') + m_context.localeName();
    if (!m_formatter || key != m_formatterKey) {
        m_formatter.reset(icu::DateFormat::createDateTimeInstance(
            icu::DateFormat::kMedium, icu::DateFormat::kShort,
            icu::Locale(m_context.localeName().toUtf8().constData())));
        if (m_formatter)
            m_formatter->adoptTimeZone(
                TimeZoneRules::createOr(m_context.zoneID(), QStringLiteral("UTC")).release());
        m_formatterKey = key;
    }
    QStringList texts;
    for (qsizetype index = 0; index < inspection.nextRuns.size() && index < shownRuns; ++index) {
        icu::UnicodeString text;
        if (m_formatter)
            m_formatter->format(inspection.nextRuns[index], text);
        texts.append(QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length()));
    }
    return texts;
}

QString CronInspectorViewModel::emptyRunsText(const CronInspection &inspection)
{
    if (!inspection.nextRuns.isEmpty())
        return {};
    return inspection.error ? QStringLiteral("Enter a valid expression to preview run dates.")
                            : QStringLiteral("No matching run dates found.");
}

void CronInspectorViewModel::setCaret(const QString &text, qsizetype caretLocation)
{
    const int index = CronFieldStatus::activeFieldIndex(text, caretLocation);
    if (index == m_activeFieldIndex)
        return;
    m_activeFieldIndex = index;
    Q_EMIT fieldStateChanged();
}

void CronInspectorViewModel::setEditing(bool editing)
{
    if (editing == m_isEditing)
        return;
    m_isEditing = editing;
    Q_EMIT fieldStateChanged();
}

QList<CronFieldStatus> CronInspectorViewModel::fieldStatuses() const
{
    return CronFieldStatus::makeStatuses(expression(), m_activeFieldIndex, m_isEditing);
}
