#pragma once

#include "Modules/Data/Cron/CronField.h"
#include "Modules/Data/Cron/CronFieldStatus.h"

#include <QObject>
#include <QString>

#include <memory>

class TimeContext;
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class DateFormat;
U_NAMESPACE_END

// The cron inspector of one window without its widgets: the expression kept in the user
// defaults under the window's identifier, its inspection, the caret field and the rows of the
// next runs. Every cron inspector takes an expression posted by a link. Main thread.
class CronInspectorViewModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr int shownRuns = 5;

    // CONTEXT gives the clock, zone and locale; it must outlive the model.
    CronInspectorViewModel(QString windowID, const TimeContext &context, QObject *parent = nullptr);
    ~CronInspectorViewModel() override;

    [[nodiscard]] static QString defaultExpression() { return QStringLiteral("0 9 * * 1-5"); }
    [[nodiscard]] QString expressionKey() const;

    [[nodiscard]] QString expression() const;
    void setExpression(const QString &text);
    void choosePreset(CronPreset preset);

    // Recomputed on every call, as the screen redraws.
    [[nodiscard]] CronInspection inspection() const;
    // The first runs as the locale writes them (abbreviated date, short time) in the zone.
    [[nodiscard]] QStringList runTexts(const CronInspection &inspection) const;
    // "No matching run dates found." or the request for a valid expression; empty with runs.
    [[nodiscard]] static QString emptyRunsText(const CronInspection &inspection);

    [[nodiscard]] int activeFieldIndex() const { return m_activeFieldIndex; }
    [[nodiscard]] bool isEditing() const { return m_isEditing; }
    void setCaret(const QString &text, qsizetype caretLocation);
    void setEditing(bool editing);
    [[nodiscard]] QList<CronFieldStatus> fieldStatuses() const;

Q_SIGNALS:
    void expressionChanged();
    void fieldStateChanged();

private:
    const QString m_windowID;
    const TimeContext &m_context;
    int m_activeFieldIndex = 0;
    bool m_isEditing = false;
    // The run formatter, rebuilt when the zone or locale changes.
    mutable std::unique_ptr<icu::DateFormat> m_formatter;
    mutable QString m_formatterKey;
};
