#pragma once

#include "Modules/Data/TimeZones/CityTimezone.h"
#include "Modules/Data/TimeZones/TimeFormatPreference.h"
#include "Modules/Data/TimeZones/TimezoneDropDelegate.h"

#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>

class TimeContext;
class TimeInputParser;

// The time inspector of one window without its widgets: the input text and the format kept
// per window, the instant the input names, the city list shared by every window, the picker's
// search and the dragging mark. Every time inspector takes an input posted by a link. Main
// thread.
class TimeInspectorViewModel final : public QObject
{
    Q_OBJECT
public:
    static inline const QString citiesKey = QStringLiteral("timeInspector.cityTimezones");
    static inline const QString didSeedKey = QStringLiteral("timeInspector.didSeedDefaults");
    static inline const QString localCity = QStringLiteral("Local Time");

    struct Row
    {
        CityTimezone entry;
        bool isLocal = false;
        QString title;
        // The zone the row is drawn in: the entry's, or the machine's when it names none.
        QString zoneID;
        QString abbreviation;
        QString timeText;
    };

    // CONTEXT gives the clock, the machine's zone and the locale; it must outlive the model.
    TimeInspectorViewModel(QString windowID, const TimeContext &context, QObject *parent = nullptr);
    ~TimeInspectorViewModel() override;

    // The screen came into view: seeding, then the stored input is read.
    void screenDidAppear();

    [[nodiscard]] QString smartInput() const;
    void setSmartInput(const QString &text);
    // "Now": the current instant in the locale's medium styles becomes the input.
    void setToNow();
    void parseInput(const QString &text);
    [[nodiscard]] double date() const { return m_date; }
    [[nodiscard]] bool showInputError() const { return m_showInputError; }

    [[nodiscard]] TimeFormatPreference formatPreference() const;
    void setFormatPreference(TimeFormatPreference preference);
    // The picker came into view: a window still at "system" takes the locale's clock.
    void resolveSystemFormat();
    [[nodiscard]] QString convertDate(double milliseconds, const QString &zoneID) const;

    [[nodiscard]] QList<CityTimezone> cityTimezones() const;
    void saveCityTimezones(const QList<CityTimezone> &list);
    void seedDefaultTimezonesIfNeeded();
    void addTimezone(const CityTimezone &entry);
    void removeTimezone(const CityTimezone &entry);
    // The local row, then the stored cities.
    [[nodiscard]] QList<Row> rows() const;

    [[nodiscard]] const QString &searchInput() const { return m_searchInput; }
    void setSearchInput(const QString &text);
    void searchTimezones(const QString &query);
    [[nodiscard]] const QList<CityTimezone> &searchResults() const { return m_searchResults; }
    [[nodiscard]] QList<CityTimezone> suggestedTimezones() const;
    [[nodiscard]] CityTimezone currentSessionTimezoneSuggestion() const;
    [[nodiscard]] QList<CityTimezone> timezonePickerResults() const;
    // Where the database search looks; tests point it elsewhere.
    void setCityDatabasePath(const QString &path) { m_databasePath = path; }

    [[nodiscard]] bool isTimezonePickerPresented() const { return m_pickerPresented; }
    void openTimezonePicker();
    void closeTimezonePicker();
    // The picker's choice: added, then the picker closes.
    void chooseTimezone(const CityTimezone &entry);

    [[nodiscard]] std::optional<QUuid> draggingTimezoneID() const { return m_draggingID; }
    // Starting a drag: the text to carry (the id), or nothing for the local row.
    std::optional<QString> startDrag(const CityTimezone &entry, bool isLocal);
    // A drag that ended, dropped or not: nothing stays marked as dragged.
    void dragEnded();
    [[nodiscard]] TimezoneDropDelegate dropDelegate(const CityTimezone &entry, bool isLocal);

Q_SIGNALS:
    void inputChanged();
    void dateChanged();
    void formatChanged();
    void citiesChanged();
    void searchChanged();
    void pickerChanged();
    void draggingChanged();

private:
    [[nodiscard]] QString key(const char *suffix) const;
    [[nodiscard]] const TimeInputParser &parser() const;
    void setDraggingID(std::optional<QUuid> id);

    const QString m_windowID;
    const TimeContext &m_context;
    mutable std::unique_ptr<TimeInputParser> m_parser;
    double m_date;
    bool m_showInputError = false;
    QString m_searchInput;
    QList<CityTimezone> m_searchResults;
    bool m_pickerPresented = false;
    std::optional<QUuid> m_draggingID;
    QString m_databasePath;
};
