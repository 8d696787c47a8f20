#pragma once

#include "Components/FindBar/TextFindCommand.h"
#include "Components/TextViews/TextRange.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

// The find bar above the JSON editor: a case-insensitive literal search over the document's
// live text with a match count, Next and Previous, driven by the tool's find commands. The
// search runs off the main thread; a newer search drops an older one's result. Stands in for
// the view kit's find bar until that one is merged. Main thread.
class JSONFindBar final : public QWidget
{
    Q_OBJECT

public:
    explicit JSONFindBar(std::function<QString()> sourceText, QWidget *parent = nullptr);
    ~JSONFindBar() override;

    // The searched text changed; the matches are found again.
    void setRevision(qint64 revision);
    // Acts once on each new command identifier.
    void apply(const std::optional<TextFindCommand> &command);

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] const QList<TextRange> &matches() const { return m_matches; }
    [[nodiscard]] int selectedIndex() const { return m_selected; }
    [[nodiscard]] bool isSearching() const { return m_searching; }

    void selectNext();
    void selectPrevious();

Q_SIGNALS:
    void matchSelected(const std::optional<TextRange> &range);
    void closeRequested();

private:
    void search();
    void select(int index);
    void updateCount();

    std::function<QString()> m_sourceText;
    QLineEdit *m_field = nullptr;
    QLabel *m_count = nullptr;
    QList<TextRange> m_matches;
    int m_selected = -1;
    qint64 m_revision = -1;
    quint64 m_generation = 0;
    bool m_searching = false;
    std::optional<QUuid> m_lastCommandID;
    std::optional<TextFindAction> m_pendingAction;
};
