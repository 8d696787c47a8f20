#pragma once

#include "Storage/RecentURLItem.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppBundleInspectorModel;
class DropAreaView;
class QMenu;
class QMimeData;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class CenteredMessageView;
struct AppBundleInspectionResult;

// The App Bundle Inspector: a drop area, the inspection in progress, an error with a way to
// pick another bundle, or the report as a header over its sections. The model does the work;
// this view shows it and keeps the shared list of recent applications.
class AppBundleInspectorView final : public QWidget
{
    Q_OBJECT
public:
    explicit AppBundleInspectorView(QWidget *parent = nullptr);

    [[nodiscard]] AppBundleInspectorModel *model() const { return m_model; }
    [[nodiscard]] DropAreaView *dropArea() const { return m_dropArea; }
    [[nodiscard]] QMenu *openMenu() const { return m_openMenu; }
    // "drop", "loading", "message" or "result".
    [[nodiscard]] QString page() const;
    // The section titles of the report on screen, in order.
    [[nodiscard]] QStringList sectionTitles() const;
    [[nodiscard]] const QList<RecentURLItem> &recentApps() const { return m_recentApps; }
    // The dashed frame over a report or an error while a drag hovers.
    [[nodiscard]] QWidget *dropHighlight() const { return m_dropHighlight; }

    // Replaceable so tests can answer the open panel; empty for a cancelled panel.
    std::function<QString()> chooseApplicationPath;

public Q_SLOTS:
    void chooseApplication();
    void inspectApplication(const QString &path, const std::optional<QByteArray> &bookmark = std::nullopt,
                            const std::optional<QUuid> &replacing = std::nullopt);
    bool handleDrop(const QMimeData *data);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void rebuildMenu();
    void showResult(const AppBundleInspectionResult &result);
    void openRecentApp(const RecentURLItem &item);

    AppBundleInspectorModel *m_model;
    QToolButton *m_openButton = nullptr;
    QMenu *m_openMenu = nullptr;
    QStackedWidget *m_stack = nullptr;
    DropAreaView *m_dropArea = nullptr;
    QWidget *m_loading = nullptr;
    CenteredMessageView *m_message = nullptr;
    QScrollArea *m_resultScroll = nullptr;
    QWidget *m_dropHighlight = nullptr;
    QStringList m_sectionTitles;
    QList<RecentURLItem> m_recentApps;
    std::optional<QUuid> m_pendingRecentAppID;
    std::optional<QByteArray> m_pendingBookmarkData;
    QString m_shownAppPath;
};
