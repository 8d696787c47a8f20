#include "Modules/Data/Cron/CronFieldStatus.h"

#include "Modules/Data/Cron/CronField.h"

#include <algorithm>

QList<CronFieldStatus> CronFieldStatus::makeStatuses(const QString &expression,
                                                     int activeFieldIndex, bool isEditing)
{
    static const char *const titles[] = {"Minute", "Hour", "Day", "Month", "Week"};
    const QStringList pieces = expression.split(u' ');
    QList<CronFieldStatus> statuses;
    for (int position = 0; position < 5; ++position) {
        const QString piece = position < pieces.size() ? pieces[position] : QString();
        CronFieldStatus status;
        status.id = position;
        status.title = QString::fromLatin1(titles[position]);
        status.value = piece.isEmpty() ? QStringLiteral("empty") : piece;
        qsizetype start = 0;
        qsizetype end = piece.size();
        const auto blank = [&piece](qsizetype i) { return piece[i] == u' ' || piece[i] == u'\t'; };
        while (start < end && blank(start))
            ++start;
        while (end > start && blank(end - 1))
            --end;
        if (start == end)
            status.state = State::missing;
        else if (!isValidField(piece, position))
            status.state = State::invalid;
        else if (isEditing && position == activeFieldIndex)
            status.state = State::active;
        else
            status.state = State::filled;
        statuses.append(status);
    }
    return statuses;
}

int CronFieldStatus::activeFieldIndex(const QString &text, qsizetype caretLocation)
{
    const qsizetype caret = std::clamp<qsizetype>(caretLocation, 0, text.size());
    const qsizetype spaces = QStringView(text).left(caret).count(u' ');
    return int(std::min<qsizetype>(spaces, 4));
}

bool CronFieldStatus::isValidField(const QString &text, int position)
{
    const CronFieldSpec &spec = cronFieldSpec(position);
    return std::holds_alternative<CronField>(
        CronField::parse(text, spec.range, *spec.names, spec.normalizeSunday));
}
