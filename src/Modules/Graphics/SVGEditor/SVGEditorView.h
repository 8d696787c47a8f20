#pragma once

#include "Components/Document/DocumentWindowHost.h"
#include "Modules/Graphics/SVGEditor/SVGEditorViewModel.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class CodeEditorView;
class QMenu;
class QSplitter;
class QToolBar;
class QVBoxLayout;
class SVGView;
class TextFindBar;
struct AppEnvironment;

// The SVG editor of one window: the toolbar, the find bar over the coloured source editor, and
// the live preview beside it. It owns the window's SVGEditorViewModel and gives it its window.
// Its window title is the document's title. Built by the tool host for the window identifier.
class SVGEditorView final : public QWidget
{
    Q_OBJECT

public:
    SVGEditorView(QString windowID, const AppEnvironment *environment, QWidget *parent = nullptr);
    ~SVGEditorView() override;

    [[nodiscard]] SVGEditorViewModel *viewModel() const { return m_model; }
    [[nodiscard]] CodeEditorView *editor() const { return m_editor; }
    [[nodiscard]] SVGView *preview() const { return m_preview; }
    [[nodiscard]] TextFindBar *findBar() const { return m_findBar; }
    [[nodiscard]] QToolBar *toolbar() const { return m_toolbar; }
    [[nodiscard]] QMenu *openMenu() const { return m_openMenu; }
    [[nodiscard]] QMenu *quickActionsMenu() const { return m_quickActions; }

    // "Export as PNG...": the save panel, then the file; nothing opens for a text that cannot be drawn.
    void exportPNG();
    // Dropped items: the first one is loaded when it is an SVG file (after the question).
    void openDroppedFiles(const QList<QUrl> &urls);

protected:
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildToolbar();
    void refresh();
    void styleEditor();

    const AppEnvironment *m_environment;
    DocumentWindowHost m_host;
    DocumentWindowHost m_exportHost;
    SVGEditorViewModel *m_model = nullptr;
    QToolBar *m_toolbar = nullptr;
    QMenu *m_openMenu = nullptr;
    QMenu *m_quickActions = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_leftPane = nullptr;
    QVBoxLayout *m_leftLayout = nullptr;
    QPointer<TextFindBar> m_findBar;
    CodeEditorView *m_editor = nullptr;
    SVGView *m_preview = nullptr;
    bool m_appeared = false;
};
