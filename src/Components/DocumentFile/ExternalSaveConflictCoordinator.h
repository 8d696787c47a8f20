#pragma once

#include <QObject>

#include <functional>

// Holds the overwrite, reload and cancel actions of a save that met a change made outside the
// application, and raises "File Modified Outside Brindlex" on a later turn of the event loop.
// Exactly one of the three runs, after all three have been cleared. The alert is shown by
// confirmExternalSaveConflict() (ExternalSaveConflictAlertModifier.h).
class ExternalSaveConflictCoordinator final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)
public:
    using Action = std::function<void()>;

    explicit ExternalSaveConflictCoordinator(QObject *parent = nullptr);

    void present(Action overwrite, Action reload, Action cancel);
    void overwrite();
    void reload();
    void cancel();

    [[nodiscard]] bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);
    [[nodiscard]] bool hasActions() const { return m_overwrite || m_reload || m_cancel; }

Q_SIGNALS:
    void isPresentedChanged(bool isPresented);

private:
    void clear();

    Action m_overwrite;
    Action m_reload;
    Action m_cancel;
    bool m_isPresented = false;
};
