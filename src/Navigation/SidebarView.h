#pragma once

#include "Registry/Module.h"

#include <QPointer>
#include <QWidget>

class ModuleFavoritesStore;
class ModuleSelection;
class QLabel;
class QListWidget;
class QListWidgetItem;
class SystemMetrics;
struct AppEnvironment;

// The sidebar's quick-switch field: looks like a search field, takes no typing, and a click
// anywhere in its padded area opens the quick switcher of the key window.
class QuickSwitchField final : public QWidget
{
    Q_OBJECT

public:
    explicit QuickSwitchField(QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The footer with the application's own CPU and memory use, read from SystemMetrics.
class MetricsView final : public QWidget
{
    Q_OBJECT

public:
    explicit MetricsView(SystemMetrics *metrics, QWidget *parent = nullptr);

    [[nodiscard]] QString cpuText() const;
    [[nodiscard]] QString memoryText() const;
    [[nodiscard]] static QString formatCPU(double percent);
    [[nodiscard]] static QString formatMemory(double megabytes);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void renderIcons();

    QPointer<SystemMetrics> m_metrics;
    QLabel *m_cpuIcon = nullptr;
    QLabel *m_cpuLabel = nullptr;
    QLabel *m_cpuValue = nullptr;
    QLabel *m_memoryIcon = nullptr;
    QLabel *m_memoryLabel = nullptr;
    QLabel *m_memoryValue = nullptr;
    bool m_iconsRendered = false;
};

// The left column of a main window: the Dashboard row, the favourites, one section per tool
// group (empty groups left out), the quick-switch field and, while "showMetrics" is on, the
// metrics footer. Choosing a row switches the window's tool; a row's context menu adds or
// removes the favourite. Persists nothing itself.
class SidebarView final : public QWidget
{
    Q_OBJECT

public:
    SidebarView(ModuleSelection *selection, const AppEnvironment *environment,
                QWidget *parent = nullptr);

    [[nodiscard]] QListWidget *list() const { return m_list; }
    [[nodiscard]] MetricsView *metricsView() const { return m_metrics; }
    // The rows as shown: section headers as "# Title", tools by title.
    [[nodiscard]] QStringList rowTexts() const;
    // The context menu's one entry for MODULE, or empty for the dashboard.
    [[nodiscard]] QString contextMenuText(Module module) const;
    void showContextMenu(Module module, const QPoint &globalPos);

private:
    void rebuild();
    void selectCurrent();
    void updateFooter();
    void itemChosen(QListWidgetItem *item);

    QPointer<ModuleSelection> m_selection;
    const AppEnvironment *m_environment;
    QPointer<ModuleFavoritesStore> m_favorites;
    QListWidget *m_list = nullptr;
    MetricsView *m_metrics = nullptr;
    bool m_syncing = false;
};
