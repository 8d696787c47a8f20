#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

// Holds an action that would replace a document with unsaved edits until the user answers
// "Save Changes?": a clean document lets the action run at once; a dirty one raises the
// question (isPresented), whose answer saves first, discards the edits or cancels the action.
// Knows nothing of files: the tool's save routine does that work. Owned by the tool view's
// state; main thread only. The prompt that shows the question is UnsavedChangesPrompt.
class UnsavedChangesCoordinator final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)

public:
    using Action = std::function<void()>;
    // Starts saving and calls the completion once: true when the document was saved.
    using SaveAction = std::function<void(std::function<void(bool)> completion)>;

    explicit UnsavedChangesCoordinator(QObject *parent = nullptr);
    ~UnsavedChangesCoordinator() override;

    // Runs ACTION now when the document is clean; otherwise keeps it (dropping one kept before)
    // and asks.
    void request(bool isDirty, Action action);
    // The "Save" answer: the kept action runs once the save completes with true.
    void save(const SaveAction &saveAction);
    // The "Discard Changes" answer: the kept action runs at once.
    void discardChanges();
    // The "Cancel" answer: the kept action is dropped.
    void cancel();

    [[nodiscard]] bool isPresented() const { return m_isPresented; }
    [[nodiscard]] bool hasPendingAction() const { return static_cast<bool>(m_pendingAction); }

Q_SIGNALS:
    void isPresentedChanged(bool isPresented);

private:
    void setPresented(bool presented);
    void clearPendingAction();

    bool m_isPresented = false;
    Action m_pendingAction;
    // Which request the kept action came from, so a save's completion clears only its own.
    std::uint64_t m_pendingToken = 0;
    std::uint64_t m_nextToken = 0;
};
