#pragma once

#include "Components/Document/DocumentWindowHost.h"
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
// HTMLEditorViewModel and gives it its window (panels, alerts, the two questions). Its window
// title is the document's title. Built by the tool host for the window identifier.
class HTMLEditorView final : public QWidget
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

protected:
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildToolbar();
    void rebuildSplit();
    void updateFindBar();
    void refresh();
    void schedulePreview();
    void updatePreview();
    void themeOrSettingsChanged();
    [[nodiscard]] CodeEditorAppearance editorAppearance() const;

    const AppEnvironment *m_environment;
    DocumentWindowHost m_host;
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
    QPointer<TextFindBar> m_findBar;
    CodeEditorView *m_editor = nullptr;
    HTMLPreviewView *m_preview = nullptr;
    bool m_splitShowsPreview = false;
    QTimer m_previewTimer;
    bool m_appeared = false;
};
