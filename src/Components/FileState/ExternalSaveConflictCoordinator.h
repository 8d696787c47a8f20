#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

// Holds the three ways out of a save that met an outside change to the file (overwrite,
// reload, cancel) while "File Modified Outside Brindlex" is asked. The question is raised on a
// later turn of the main loop, never inside present(). Owned by the tool view's state; main
// thread only. The prompt that shows the question is ExternalSaveConflictPrompt.
class ExternalSaveConflictCoordinator final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)

public:
    using Action = std::function<void()>;

    explicit ExternalSaveConflictCoordinator(QObject *parent = nullptr);
    ~ExternalSaveConflictCoordinator() override;

    // Keeps the actions (dropping any kept before, unrun) and asks on the next turn.
    void present(Action overwrite, Action reload, Action cancel);
    // The answers: each clears everything first, then runs its own action.
    void overwrite();
    void reload();
    void cancel();

    [[nodiscard]] bool isPresented() const { return m_isPresented; }
    [[nodiscard]] bool hasActions() const
    {
        return m_overwriteAction || m_reloadAction || m_cancelAction;
    }

Q_SIGNALS:
    void isPresentedChanged(bool isPresented);

private:
    void clear();
    void answer(Action ExternalSaveConflictCoordinator::*member);
    void setPresented(bool presented);

    bool m_isPresented = false;
    Action m_overwriteAction;
    Action m_reloadAction;
    Action m_cancelAction;
    // Drops a scheduled raise once its actions were answered or replaced.
    std::uint64_t m_generation = 0;
};
