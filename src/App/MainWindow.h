#pragma once

#include <QMainWindow>

class QListWidget;
class QStackedWidget;

// One main window: the tool list on the left and the tool host on the right. Owned by
// BrindlexApp; deletes itself when closed.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] QListWidget *sidebar() const { return m_sidebar; }
    [[nodiscard]] QStackedWidget *toolHost() const { return m_toolHost; }

private:
    QListWidget *m_sidebar = nullptr;
    QStackedWidget *m_toolHost = nullptr;
};
