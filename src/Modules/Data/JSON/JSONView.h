#pragma once

#include "Components/Document/DocumentWindowHost.h"
#include "Theme/JSONTheme.h"
#include "Modules/Data/JSON/JSONViewModel.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class JSONEditorView;
class JSONSidebarView;
class JSONBannerButton;
class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class StatusBannerView;
struct AppEnvironment;
struct CodeEditorAppearance;

// The root view of the JSON tool in one window: the toolbar of document commands, the find bar,
// the code editor with the error and draft banners, and the side panel with the tree and query
// tabs. It owns the window's JSONViewModel (and through it the document session) and is that
// model's window (DocumentWindowHost): panels are window-modal dialogs, the pasteboard is the clipboard, and the
// model's two questions appear through their prompts. Its window title is the document's title.
// Built by the tool host for the window identifier it shows.
class JSONView final : public QWidget
{
    Q_OBJECT

public:
    JSONView(QString windowID, const AppEnvironment *environment, QWidget *parent = nullptr);
    ~JSONView() override;

    [[nodiscard]] JSONViewModel *viewModel() const { return m_model; }
    [[nodiscard]] JSONEditorView *editor() const { return m_editor; }
    [[nodiscard]] JSONSidebarView *sidebar() const { return m_sidebar; }
    [[nodiscard]] StatusBannerView *errorBanner() const { return m_errorBanner; }
    [[nodiscard]] JSONBannerButton *errorBannerButton() const { return m_errorBannerButton; }
    [[nodiscard]] StatusBannerView *draftBanner() const { return m_draftBanner; }
    // Shown while a file is read in the background.
    [[nodiscard]] StatusBannerView *loadingBanner() const { return m_loadingBanner; }
    // How long a read or format goes on before its banner shows; 0 shows it at once.
    static constexpr int loadingBannerDelayMs = 150;
    void setLoadingBannerDelay(int ms) { m_loadingBannerDelay.setInterval(ms); }
    [[nodiscard]] TextFindBar *findBar() const { return m_findBar; }
    [[nodiscard]] QToolBar *toolbar() const { return m_toolbar; }
    [[nodiscard]] QMenu *openMenu() const { return m_openMenu; }
    // The JSON colour set of the theme in force.
    [[nodiscard]] JSONTheme jsonTheme() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildToolbar();
    void rebuildEditor();
    void updateFindBar();
    void updateSidebar();
    void refresh();
    void themeOrSettingsChanged();
    [[nodiscard]] CodeEditorAppearance editorAppearance() const;
    [[nodiscard]] QString editorIdentity() const;

    const AppEnvironment *m_environment;
    DocumentWindowHost m_host;
    JSONViewModel *m_model = nullptr;
    QToolBar *m_toolbar = nullptr;
    QMenu *m_openMenu = nullptr;
    QAction *m_toolsPanelAction = nullptr;
    QAction *m_lineNumbersAction = nullptr;
    QAction *m_wordWrapAction = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_leftPane = nullptr;
    QVBoxLayout *m_leftLayout = nullptr;
    QPointer<TextFindBar> m_findBar;
    JSONEditorView *m_editor = nullptr;
    QString m_editorIdentity;
    StatusBannerView *m_errorBanner = nullptr;
    JSONBannerButton *m_errorBannerButton = nullptr;
    StatusBannerView *m_draftBanner = nullptr;
    StatusBannerView *m_loadingBanner = nullptr;
    // A read or format that ends within a moment shows no banner: no flash, no relayout.
    QTimer m_loadingBannerDelay;
    JSONSidebarView *m_sidebar = nullptr;
    bool m_restored = false;
};
