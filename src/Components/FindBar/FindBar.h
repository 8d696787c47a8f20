#pragma once

#include "Components/FindBar/TextFindCommand.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;

// The strip a document tool shows above its editor for Find: a search field, a match counter,
// previous and next buttons and Done. It searches the tool's document for the typed text off
// the main thread, 0.3 seconds after the last change of the query or of the text's revision,
// and tells the tool which match is selected. Menu commands reach it as TextFindCommand values
// (see TextFindCommandObserver); it holds no shortcut of its own but Escape.
//
// This base holds the widgets and every rule; FindBar<Source, Match> supplies the search.
// State lives as long as the bar: a bar shown again starts empty. Main thread only; the search
// function runs on the global thread pool over a snapshot, and a result whose token is no
// longer current is dropped.
class FindBarBase : public QFrame
{
    Q_OBJECT
public:
    static constexpr double searchDelay = 0.3;

    ~FindBarBase() override;

    // The latest command; a different value (every new command has a new id) is acted on.
    void setCommand(const std::optional<TextFindCommand> &command);
    // The number the tool changes whenever the searched text changes.
    void setRevision(int revision);
    // Raising it empties the bar while it stays open.
    void setClearRevision(int clearRevision);
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

    // State, for the tool and tests.
    [[nodiscard]] QString query() const;
    void setQuery(const QString &query);
    [[nodiscard]] int matchCount() const { return m_matchCount; }
    [[nodiscard]] int selectedIndex() const { return m_selectedIndex; }
    [[nodiscard]] bool isSearching() const { return m_isSearching; }
    [[nodiscard]] std::optional<int> searchedRevision() const { return m_searchedRevision; }
    [[nodiscard]] bool matchesAreCurrent() const { return m_searchedRevision && *m_searchedRevision == m_revision; }
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QLineEdit *searchField() const { return m_field; }
    [[nodiscard]] QToolButton *previousButton() const { return m_previous; }
    [[nodiscard]] QToolButton *nextButton() const { return m_next; }
    [[nodiscard]] QPushButton *doneButton() const { return m_done; }
    [[nodiscard]] QLabel *counter() const { return m_counter; }

    void findNext();
    void findPrevious();
    void close();

protected:
    FindBarBase(std::optional<TextFindCommand> command, int revision, int clearRevision, double height,
                QWidget *parent);

    // A search of QUERY over a snapshot of the document, run off the main thread, giving the
    // number of matches; nothing when there is no document now.
    using SearchJob = std::function<int()>;
    [[nodiscard]] virtual std::optional<SearchJob> makeSearch(const QString &query) = 0;
    // The search's matches become the bar's (called on the main thread with the completed job).
    virtual void takeResult() = 0;
    virtual void select(std::optional<int> index) = 0;
    virtual void clearMatches() = 0;

private:
    void handle(const std::optional<TextFindCommand> &command);
    void scheduleSearch(double delay);
    void clearSearch();
    void updateStatus();
    void queryChanged();

    QLineEdit *m_field = nullptr;
    QLabel *m_counter = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QPushButton *m_done = nullptr;

    std::optional<TextFindCommand> m_command;
    int m_revision = 0;
    int m_clearRevision = 0;
    int m_matchCount = 0;
    int m_selectedIndex = 0;
    bool m_isSearching = false;
    QUuid m_searchID = QUuid::createUuid();
    QTimer m_searchDelay;
    std::optional<int> m_searchedRevision;
    std::optional<int> m_pendingRevision;
    SearchJob m_pendingJob;
    bool m_settingQuery = false;
    std::function<void()> m_onClose;
};

// The find bar over a document of type Source with matches of type Match. SOURCE gives the
// document to search now (nothing when there is none); FIND_MATCHES runs off the main thread
// and returns the matches in document order; ON_SELECT hears of the selected match, or of
// nothing when none is selected.
template<typename Source, typename Match>
class FindBar : public FindBarBase
{
public:
    struct Inputs
    {
        std::optional<TextFindCommand> command;
        int revision = 0;
        int clearRevision = 0;
        double height = 29;
        std::function<std::optional<Source>()> source;
        std::function<QList<Match>(const QString &, const Source &)> findMatches;
        std::function<void(const std::optional<Match> &)> onSelect;
        std::function<void()> onClose;
    };

    explicit FindBar(Inputs inputs, QWidget *parent = nullptr)
        : FindBarBase(inputs.command, inputs.revision, inputs.clearRevision, inputs.height, parent),
          m_inputs(std::move(inputs))
    {
        setOnClose(m_inputs.onClose);
    }

    [[nodiscard]] const QList<Match> &matches() const { return m_matches; }

protected:
    std::optional<SearchJob> makeSearch(const QString &query) override
    {
        std::optional<Source> document = m_inputs.source ? m_inputs.source() : std::nullopt;
        if (!document)
            return std::nullopt;
        auto result = std::make_shared<QList<Match>>();
        m_result = result;
        auto find = m_inputs.findMatches;
        return SearchJob([find, query, document = std::move(*document), result]() {
            *result = find(query, document);
            return int(result->size());
        });
    }
    void takeResult() override
    {
        if (m_result)
            m_matches = std::move(*m_result);
        m_result.reset();
    }
    void select(std::optional<int> index) override
    {
        if (!m_inputs.onSelect)
            return;
        if (index && *index >= 0 && *index < m_matches.size())
            m_inputs.onSelect(m_matches[*index]);
        else
            m_inputs.onSelect(std::nullopt);
    }
    void clearMatches() override
    {
        m_matches.clear();
        m_result.reset();
    }

private:
    Inputs m_inputs;
    QList<Match> m_matches;
    std::shared_ptr<QList<Match>> m_result;
};
