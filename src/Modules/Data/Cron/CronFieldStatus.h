#pragma once

#include <QList>
#include <QString>

// One cell of the field indicator under the cron expression field.
struct CronFieldStatus
{
    enum class State { missing, invalid, active, filled };

    int id = 0; // field position 0 to 4
    QString title;
    QString value;
    State state = State::missing;

    friend bool operator==(const CronFieldStatus &, const CronFieldStatus &) = default;

    // The five cells of EXPRESSION as typed (split at every space, empty pieces kept).
    [[nodiscard]] static QList<CronFieldStatus> makeStatuses(const QString &expression,
                                                             int activeFieldIndex, bool isEditing);
    // The field under a caret at CARETLOCATION (UTF-16 units): the spaces before it, at most 4.
    [[nodiscard]] static int activeFieldIndex(const QString &text, qsizetype caretLocation);
    [[nodiscard]] static bool isValidField(const QString &text, int position);
};
