#pragma once

#include "Components/Document/DocumentWindowHost.h"
#include "Modules/Text/MarkdownEditor/MarkdownViewModel.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class CodeEditorView;
class MarkdownRenderingView;
class PromptDialog;
class QAction;
class QMenu;
class QPushButton;
class QSplitter;
class QToolBar;
class QVBoxLayout;
struct AppEnvironment;
struct CodeEditorAppearance;

// The root view of the Markdown editor in one window: the toolbar, the find bar and the code
// editor with its outside-change pill on the left, the live preview on the right. It owns the
// window's MarkdownViewModel and gives it its window: panels are window-modal dialogs and the
// model's questions appear through their prompts. Its window title is the document's title.
// Built by the tool host for the window identifier it shows.
class MarkdownView final : public QWidget
{
    Q_OBJECT

public:
    // Quiet time after the last resize step before the preview shows again.
    static constexpr int resizeQuietMs = 250;

    MarkdownView(QString windowID, const AppEnvironment *environment, QWidget *parent = nullptr);
    ~MarkdownView() override;

    [[nodiscard]] MarkdownViewModel *viewModel() const { return m_model; }
    [[nodiscard]] CodeEditorView *editor() const { return m_editor; }
    [[nodiscard]] MarkdownRenderingView *preview() const { return m_preview; }
    [[nodiscard]] QWidget *previewPane() const { return m_previewPane; }
    [[nodiscard]] QPushButton *pill() const { return m_pill; }
    [[nodiscard]] TextFindBar *findBar() const { return m_findBar; }
    [[nodiscard]] QToolBar *toolbar() const { return m_toolbar; }
    [[nodiscard]] QAction *synchronizeScrollingAction() const { return m_syncAction; }
    [[nodiscard]] QAction *previewPanelAction() const { return m_previewAction; }
    void presentPreviewSettings();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolbar();
    void refresh();
    void updateFindBar();
    void updatePreview();
    void renderPreview();
    void applyAppearance();
    void showContextMenu(const QPoint &position);
    [[nodiscard]] CodeEditorAppearance editorAppearance() const;
    [[nodiscard]] bool isDarkAppearance() const;
    [[nodiscard]] QWidget *dialogParent() const { return m_host.dialogParent(); }

    const AppEnvironment *m_environment;
    DocumentWindowHost m_host;
    MarkdownViewModel *m_model = nullptr;
    QToolBar *m_toolbar = nullptr;
    QMenu *m_openMenu = nullptr;
    QAction *m_previewAction = nullptr;
    QAction *m_syncAction = nullptr;
    QAction *m_lineNumbersAction = nullptr;
    QAction *m_wordWrapAction = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_leftPane = nullptr;
    QVBoxLayout *m_leftLayout = nullptr;
    QPointer<TextFindBar> m_findBar;
    CodeEditorView *m_editor = nullptr;
    QWidget *m_pillRow = nullptr;
    QPushButton *m_pill = nullptr;
    QWidget *m_previewPane = nullptr;
    MarkdownRenderingView *m_preview = nullptr;
    QPointer<PromptDialog> m_reloadPrompt;
    QTimer m_resizeQuiet;
    bool m_isResizing = false;
    bool m_appeared = false;
};
