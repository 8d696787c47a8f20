#pragma once

#include <QObject>

#include <functional>

// Holds an action that would throw away unsaved edits (opening another file, a new document)
// and runs it at once when the document is clean; otherwise it asks "Save Changes?" and runs
// it after a successful save or a discard, and drops it on cancel or a failed save. The alert
// itself is shown by confirmUnsavedChanges() (UnsavedChangesAlertModifier.h).
class UnsavedChangesCoordinator final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)
public:
    using Action = std::function<void()>;
    // Starts saving and calls the completion exactly once: true when the document was saved.
    using SaveRoutine = std::function<void(std::function<void(bool)> completion)>;

    explicit UnsavedChangesCoordinator(QObject *parent = nullptr);

    void request(bool isDirty, Action action);
    void save(const SaveRoutine &saveRoutine);
    void discardChanges();
    void cancel();

    [[nodiscard]] bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);
    [[nodiscard]] bool hasPendingAction() const { return static_cast<bool>(m_pendingAction); }

Q_SIGNALS:
    void isPresentedChanged(bool isPresented);

private:
    Action m_pendingAction;
    // Which request the pending action came from, so a save started for one request never
    // drops the action of a newer one.
    quint64 m_pendingRequest = 0;
    quint64 m_requestCount = 0;
    bool m_isPresented = false;
};
