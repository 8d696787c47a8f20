#pragma once

#include "Components/TextPatterns/ICURegularExpression.h"
#include "Components/TextViews/HighlightedRange.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

class UserDefaults;

// How the regex tester's results area lays out the test data and the results.
enum class RegexLayoutMode { horizontal, vertical };
// The result pane's tabs, in picker order.
enum class RegexResultTab { replace, list };

namespace RegexLayoutModes {
[[nodiscard]] QString rawValue(RegexLayoutMode mode); // "horizontal", "vertical"
[[nodiscard]] QString menuLabel(RegexLayoutMode mode); // "Side-by-Side", "Stacked"
} // namespace RegexLayoutModes

// One match of the pattern in the test data; equal by id alone.
struct RegexMatch
{
    QUuid id;
    QString fullMatch;
    QStringList groups; // the groups that took part, in ascending number
    TextRange range;
    QList<TextRange> groupRanges; // one for one with groups

    friend bool operator==(const RegexMatch &a, const RegexMatch &b) { return a.id == b.id; }
};

// What the regex tester's view model asks of its screen.
class RegexTesterHost
{
public:
    virtual ~RegexTesterHost() = default;
    // Only testers on screen take a link's pattern.
    [[nodiscard]] virtual bool isOnScreen() const = 0;
};

// The regex tester of one window without its widgets: the pattern, test data, template and
// options kept in the user defaults under the window's identifier, validation, and the
// evaluation (matches, the list text and the replacement), which runs on the thread pool with
// a time limit, so a runaway pattern leaves the window responsive and shows the outcome of an
// invalid pattern within a second. An evaluation a newer one overtook is dropped; at most one
// runs at a time, followed by the latest request. Main thread.
class RegexViewModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeLimitMs = 1000;

    struct Evaluation
    {
        bool isValid = true; // compiled and finished within the time limit
        bool timedOut = false;
        QList<RegexMatch> matches;
        QString listText;
        QString replacement;
    };

    RegexViewModel(QString windowID, RegexTesterHost *host, QObject *parent = nullptr);
    RegexViewModel(QString windowID, RegexTesterHost *host, UserDefaults &defaults,
                   QObject *parent = nullptr);
    ~RegexViewModel() override;

    [[nodiscard]] QString pattern() const;
    void setPattern(const QString &text);
    [[nodiscard]] QString testData() const;
    void setTestData(const QString &text);
    [[nodiscard]] QString replace() const;
    void setReplace(const QString &text);
    [[nodiscard]] bool caseInsensitive() const;
    void setCaseInsensitive(bool on);
    [[nodiscard]] bool ignoreMetacharacters() const;
    [[nodiscard]] bool anchorsMatchLines() const;
    void setAnchorsMatchLines(bool on);
    [[nodiscard]] bool dotMatchesNewlines() const;
    void setDotMatchesNewlines(bool on);
    [[nodiscard]] bool highlightCaptureGroups() const;
    void setHighlightCaptureGroups(bool on);
    [[nodiscard]] RegexLayoutMode layoutMode() const;
    void setLayoutMode(RegexLayoutMode mode);
    [[nodiscard]] bool didLoadDemo() const;

    // The engine options the settings make.
    [[nodiscard]] unsigned regexOptions() const;
    // "Invalid regular expression" after a failed validation.
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    void validateRegex();

    // The latest evaluation that finished (matches empty while the pattern is invalid).
    [[nodiscard]] const Evaluation &evaluation() const { return m_evaluation; }
    [[nodiscard]] const QList<RegexMatch> &matches() const;
    [[nodiscard]] bool isEvaluating() const { return m_running; }
    // What the screen says while the latest evaluation was stopped at its time limit, so a
    // search that gave up is not taken for one that found nothing; empty otherwise.
    [[nodiscard]] QString stoppedNotice() const;
    // The test-data highlights for the window's appearance.
    [[nodiscard]] QList<HighlightedRange> highlightList(bool isDark) const;

    // The screen came on screen: the demonstration, once per installation, and an evaluation.
    void screenDidAppear();

    // Evaluates synchronously (the worker's own function).
    [[nodiscard]] static Evaluation evaluate(const QString &pattern, unsigned options,
                                             const QString &testData, const QString &replace,
                                             int timeLimitMs = kTimeLimitMs);
    [[nodiscard]] static QColor matchColor(bool isDark);
    [[nodiscard]] static QColor groupColor(qsizetype index, bool isDark);

Q_SIGNALS:
    void inputsChanged(); // pattern, test data, template or options
    void evaluationChanged();

private:
    [[nodiscard]] QString key(const char *suffix) const;
    void scheduleEvaluation();
    void startEvaluation();

    const QString m_windowID;
    RegexTesterHost *m_host;
    UserDefaults &m_defaults;
    std::optional<QString> m_errorMessage;
    Evaluation m_evaluation;
    quint64 m_generation = 0;
    bool m_running = false;
    bool m_pending = false;
};
