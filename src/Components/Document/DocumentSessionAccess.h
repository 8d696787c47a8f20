#pragma once

#include "Components/Document/DocumentSession.h"

// What an editor's model hands on from its session as its own: the window, the session's
// questions and file watch, and the document and find state its view and tests read. The model
// makes the session and keeps it in m_session.
class DocumentSessionAccess
{
public:
    [[nodiscard]] const QString &windowID() const { return m_session->windowID(); }
    [[nodiscard]] DocumentSession *session() const { return m_session; }
    [[nodiscard]] UnsavedChangesCoordinator *unsavedChanges() const { return m_session->unsavedChanges(); }
    [[nodiscard]] ExternalSaveConflictCoordinator *saveConflict() const { return m_session->saveConflict(); }
    [[nodiscard]] ExternalFileMonitor *externalFileMonitor() const { return m_session->externalFileMonitor(); }

    [[nodiscard]] bool isDirty() const { return m_session->isDirty(); }
    [[nodiscard]] int inputRevision() const { return m_session->inputRevision(); }
    [[nodiscard]] int editorTextVersion() const { return m_session->editorTextVersion(); }
    [[nodiscard]] const QList<RecentURLItem> &recentFiles() const { return m_session->recentFiles(); }

    [[nodiscard]] bool isFindVisible() const { return m_session->isFindVisible(); }
    [[nodiscard]] const std::optional<TextFindCommand> &findCommand() const { return m_session->findCommand(); }
    [[nodiscard]] const std::optional<TextJumpRequest> &findJumpRequest() const { return m_session->findJumpRequest(); }
    [[nodiscard]] std::optional<TextRange> currentFindHighlight() const { return m_session->currentFindHighlight(); }

protected:
    DocumentSessionAccess() = default;
    ~DocumentSessionAccess() = default;
    DocumentSessionAccess(const DocumentSessionAccess &) = delete;
    DocumentSessionAccess &operator=(const DocumentSessionAccess &) = delete;

    [[nodiscard]] QString key(const char *field) const { return m_session->key(field); }

    DocumentSession *m_session = nullptr;
};
