#pragma once

#include "Components/Document/DocumentWindowHost.h"
#include "Modules/Network/HTTPClient/HTTPClientViewModel.h"

#include <QWidget>

class DynamicSplitView;
class HTTPResponseView;
class HTTPTextView;
class NSTextViewGutter;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
struct AppEnvironment;

// The root view of the HTTP client in one window: the toolbar (New, Open, Save, the environment
// menu, the layout), the request editor with its run buttons and the response pane, split side
// by side or stacked. It owns the window's HTTPClientViewModel and gives it its window. Built by
// the tool host for the window identifier it shows.
class HTTPClientView final : public QWidget
{
    Q_OBJECT

public:
    HTTPClientView(QString windowID, const AppEnvironment *environment, QWidget *parent = nullptr);
    ~HTTPClientView() override;

    [[nodiscard]] HTTPClientViewModel *viewModel() const { return m_model; }
    [[nodiscard]] HTTPTextView *editor() const { return m_editor; }
    [[nodiscard]] HTTPResponseView *responseView() const { return m_response; }
    [[nodiscard]] DynamicSplitView *split() const { return m_split; }
    [[nodiscard]] QToolBar *toolbar() const { return m_toolbar; }
    [[nodiscard]] QToolButton *environmentButton() const { return m_environmentButton; }
    [[nodiscard]] QLabel *environmentLabel() const { return m_environmentLabel; }
    void presentManageEnvironments();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildToolbar();
    void rebuildEnvironmentMenu();
    void refresh();
    void refreshGutter(NSTextViewGutter *gutter, const QString &text);
    void updateGutterForLine(int line, bool running);
    void placeRunButton(int line, bool running, const std::optional<QString> &text);
    void showResponse();

    const AppEnvironment *m_environment;
    DocumentWindowHost m_host;
    DocumentWindowHost m_environmentHost;
    HTTPClientViewModel *m_model = nullptr;
    QToolBar *m_toolbar = nullptr;
    QMenu *m_openMenu = nullptr;
    QMenu *m_environmentMenu = nullptr;
    QToolButton *m_environmentButton = nullptr;
    QLabel *m_environmentLabel = nullptr;
    QAction *m_sideBySide = nullptr;
    QAction *m_stacked = nullptr;
    HTTPTextView *m_editor = nullptr;
    HTTPResponseView *m_response = nullptr;
    DynamicSplitView *m_split = nullptr;
    NSTextViewGutter *m_gutter = nullptr;
};
