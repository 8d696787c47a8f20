#pragma once

#include "Components/Document/DocumentDescription.h"
#include "Components/Document/DocumentHost.h"
#include "Components/FindBar/TextFindBar.h"

#include <QPointer>
#include <QWidget>

class CodeEditorView;
class DocumentSession;
class QMenu;
class QToolBar;
class QVBoxLayout;

// The window of a document tool's view: its panels, alerts and pasteboard, named and filtered
// as the tool's description says. The view owns it and hands it to its model.
class DocumentWindowHost final : public DocumentHost
{
public:
    DocumentWindowHost(QWidget *view, DocumentDescription description);

    [[nodiscard]] bool hasKeyWindow() const override;
    [[nodiscard]] bool isKeyWindow() const override;
    [[nodiscard]] bool isOnScreen() const override;
    void presentOpenPanel(std::function<void(std::optional<QString>)> completion) override;
    void presentSavePanel(const QString &proposedName,
                          std::function<void(std::optional<QString>)> completion) override;
    void showAlert(const QString &title, const QString &message) override;
    void copyToClipboard(const QString &text) override;

    // Where panels and alerts go: the active window, else the view's own.
    [[nodiscard]] QWidget *dialogParent() const;

private:
    QPointer<QWidget> m_view;
    const DocumentDescription m_description;
};

// The window of a view that answers its panels and alerts itself, through functions its tests
// replace (a panel answered at once: the chosen path, or nothing); what a function leaves unset
// goes to the window. Panels need no key window here: the view asks them itself.
class DocumentAnsweringHost final : public DocumentHost
{
public:
    DocumentAnsweringHost(QWidget *view, DocumentDescription description)
        : m_window(view, std::move(description))
    {
    }

    std::function<std::optional<QString>()> answerOpenPanel;
    std::function<std::optional<QString>(const QString &proposedName)> answerSavePanel;
    std::function<void(const QString &title, const QString &message)> answerAlert;

    [[nodiscard]] bool hasKeyWindow() const override { return true; }
    [[nodiscard]] bool isKeyWindow() const override { return m_window.isKeyWindow(); }
    [[nodiscard]] bool isOnScreen() const override { return m_window.isOnScreen(); }
    void presentOpenPanel(std::function<void(std::optional<QString>)> completion) override;
    void presentSavePanel(const QString &proposedName,
                          std::function<void(std::optional<QString>)> completion) override;
    void showAlert(const QString &title, const QString &message) override;
    void copyToClipboard(const QString &text) override { m_window.copyToClipboard(text); }

    // A path a panel function returned: an empty one means the panel was cancelled.
    [[nodiscard]] static std::optional<QString> chosen(const QString &path)
    {
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }

private:
    DocumentWindowHost m_window;
};

namespace DocumentViewKit {

// The window menus' New, Open, Save, Save As and find commands go to SESSION while VIEW is the
// tool in front. Save As waits for the next turn, after the menu's key event has finished.
void claimMenuCommands(QWidget *view, DocumentSession *session);

// VIEW shows SESSION's two questions (unsaved changes, whose Save saves through the session, and
// a change made outside) and claims the menu commands for it.
void attach(QWidget *view, DocumentSession *session);

// The find bar over a text document: it exists while find is shown (so a bar shown again starts
// empty), sits at the top of LAYOUT in PANE, and follows the session's command and REVISION (the
// number that moves whenever the searched text changes; the session's input revision if none).
void updateFindBar(QPointer<TextFindBar> &bar, DocumentSession *session, QWidget *pane, QVBoxLayout *layout,
                   std::optional<int> revision = std::nullopt);

// A toolbar button named NAME that shows its menu at once, with ICON following the palette; the
// menu is returned for the caller to fill.
QMenu *addMenuButton(QToolBar *toolbar, const QString &name, const QString &icon, const QString &text,
                     const QString &help);

// EDITOR takes the session's stored text after a replacement: a command's result as one undoable
// step, anything else as a new text.
void takeReplacedText(CodeEditorView *editor, const DocumentSession *session);

} // namespace DocumentViewKit
