#pragma once

#include "Modules/Text/HTMLEditor/HTMLEditorViewModel.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class CodeEditorView;
class HTMLPreviewView;
class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class QVBoxLayout;
class TextFindBar;
struct AppEnvironment;
struct CodeEditorAppearance;

// The HTML editor of one window: the toolbar, the find bar over the coloured code editor, and
// the live preview beside it while "Preview Panel" is on. It owns the window's
// HTMLEditorViewModel and is that model's window (panels, alerts, the two questions). Its
// window title is the document's title. Built by the tool host for the window identifier.
class HTMLEditorView final : public QWidget, public HTMLEditorHost
{
    Q_OBJECT

public:
    HTMLEditorView(QString windowID, const AppEnvironment *environment, QWidget *parent = nullptr);
    ~HTMLEditorView() override;

    [[nodiscard]] HTMLEditorViewModel *viewModel() const { return m_model; }
    [[nodiscard]] CodeEditorView *editor() const { return m_editor; }
    [[nodiscard]] HTMLPreviewView *preview() const { return m_preview; }
    [[nodiscard]] TextFindBar *findBar() const { return m_findBar; }
    [[nodiscard]] QToolBar *toolbar() const { return m_toolbar; }
    [[nodiscard]] QMenu *openMenu() const { return m_openMenu; }

    // HTMLEditorHost
    [[nodiscard]] bool hasKeyWindow() const override;
    [[nodiscard]] bool isKeyWindow() const override;
    [[nodiscard]] bool isOnScreen() const override;
    void presentOpenPanel(std::function<void(std::optional<QString>)> completion) override;
    void presentSavePanel(const QString &proposedName,
                          std::function<void(std::optional<QString>)> completion) override;
    void showAlert(const QString &title, const QString &message) override;

protected:
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildToolbar();
    void claimMenuCommands();
    void rebuildOpenMenu();
    void rebuildSplit();
    void updateFindBar();
    void refresh();
    void schedulePreview();
    void updatePreview();
    void themeOrSettingsChanged();
    [[nodiscard]] CodeEditorAppearance editorAppearance() const;
    [[nodiscard]] QWidget *dialogParent() const;

    const AppEnvironment *m_environment;
    HTMLEditorViewModel *m_model = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QToolBar *m_toolbar = nullptr;
    QMenu *m_openMenu = nullptr;
    QAction *m_previewAction = nullptr;
    QAction *m_lineNumbersAction = nullptr;
    QAction *m_wordWrapAction = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_leftPane = nullptr;
    QVBoxLayout *m_leftLayout = nullptr;
    TextFindBar *m_findBar = nullptr;
    CodeEditorView *m_editor = nullptr;
    HTMLPreviewView *m_preview = nullptr;
    bool m_splitShowsPreview = false;
    QTimer m_previewTimer;
    bool m_appeared = false;
};
