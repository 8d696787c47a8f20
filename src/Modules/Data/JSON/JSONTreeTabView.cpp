#include "Modules/Data/JSON/JSONTreeTabView.h"

#include "Components/ViewKit/CenteredLoadingView.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Components/ViewKit/StatusBannerView.h"
#include "Modules/Data/JSON/JSONBannerButton.h"
#include "Modules/Data/JSON/JSONDetailPanel.h"
#include "Modules/Data/JSON/JSONTableView.h"
#include "Settings/SettingsManager.h"
#include "Theme/ThemeManager.h"

#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

JSONTreeTabView::JSONTreeTabView(const JSONTheme &theme, JSONDocumentSession *session,
                                 std::function<void(const QString &)> onPersistText,
                                 ThemeManager *themeManager, SettingsManager *settingsManager, QWidget *parent)
    : QWidget(parent), m_theme(theme), m_themeManager(themeManager), m_settingsManager(settingsManager)
{
    setObjectName(QStringLiteral("jsonTreeTab"));
    m_model = new JSONTreeTabModel(session, std::move(onPersistText), this);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_mainLayer = new QWidget(this);
    auto *main = new QVBoxLayout(m_mainLayer);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    m_refreshButton = new JSONBannerButton(QStringLiteral("Refresh"), 0.6, 0.6);
    connect(m_refreshButton, &QPushButton::clicked, m_model, &JSONTreeTabModel::refreshPreview);
    m_staleBanner
        = new StatusBannerView(StatusBannerType::warning, QStringLiteral("Preview is out of date."),
                               {m_refreshButton}, themeManager, settingsManager, m_mainLayer);
    main->addWidget(m_staleBanner);
    m_splitter = new QSplitter(Qt::Vertical, m_mainLayer);
    m_splitter->setChildrenCollapsible(false);
    m_table = new JSONTableView(m_splitter);
    m_splitter->addWidget(m_table);
    main->addWidget(m_splitter, 1);
    stack->addWidget(m_mainLayer, 1);

    // The overlay: a centred message, or the progress indicator; built for what it shows.
    m_overlay = new QWidget(this);
    m_overlayLayout = new QVBoxLayout(m_overlay);
    m_overlayLayout->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_overlay, 1);

    const auto inspect = [this](const FlattenedNode &node) { m_model->inspectNode(node.id); };
    m_table->setOnSelectNode(inspect);
    m_table->setOnActivateNode(inspect);
    m_table->tableModel()->setOnCollapsedNodesChanged(
        [this](const QSet<qint64> &collapsed) { m_model->setCollapsedNodes(collapsed); });
    connect(m_model, &JSONTreeTabModel::changed, this, &JSONTreeTabView::refresh);
    // A theme change arrives through setTheme() from the root view, with the new colour set.
    if (settingsManager)
        connect(settingsManager, &SettingsManager::settingsChanged, this, &JSONTreeTabView::refresh);
    refresh();
}

JSONTreeTabView::~JSONTreeTabView() = default;

void JSONTreeTabView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_appeared) {
        m_appeared = true;
        m_model->appear();
    }
}

void JSONTreeTabView::setTheme(const JSONTheme &theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    refresh();
}

QString JSONTreeTabView::tableConfigurationID() const
{
    const QString themeName = m_themeManager ? m_themeManager->theme().name : Theme::light().name;
    const double size = m_settingsManager ? m_settingsManager->editorFontSize() : SettingsManager::kDefaultFontSize;
    const QString family = m_settingsManager ? m_settingsManager->editorFontFamily()
                                             : SettingsManager::defaultFontFamily();
    const QString settingsID = m_settingsManager ? m_settingsManager->settingsID() : QString();
    return themeName + u'|' + settingsID + u'|' + SettingsManager::formatNumber(size) + u'|' + family;
}

QColor JSONTreeTabView::effectiveBackgroundColor() const
{
    const Theme &theme = m_themeManager ? m_themeManager->theme() : Theme::light();
    if (m_settingsManager)
        return m_settingsManager->effectiveBackgroundColor(theme);
    return theme.backgroundColor.value_or(palette().color(QPalette::Base));
}

void JSONTreeTabView::refresh()
{
    const QColor background = effectiveBackgroundColor();
    QPalette colours = palette();
    colours.setColor(QPalette::Window, background);
    setAutoFillBackground(true);
    setPalette(colours);

    const auto &document = m_model->treeDocument();
    m_mainLayer->setVisible(document.has_value());
    if (document) {
        const double size = m_settingsManager ? m_settingsManager->editorFontSize() : SettingsManager::kDefaultFontSize;
        const QString family = m_settingsManager ? m_settingsManager->editorFontFamily() : QString();
        m_table->setLook(family, size, background);
        m_table->tableModel()->update(*document, m_model->treeVersion(), m_model->collapsedNodes(),
                                      tableConfigurationID(), m_theme);
        m_staleBanner->setVisible(m_model->isPreviewStale());
    }

    // The inspector shows the inspected node; a new node replaces the panel's drafts.
    const auto &entry = m_model->inspectedEntry();
    if (entry && document) {
        if (!m_inspector) {
            JSONInspectorModel::Actions actions{
                [this](const JSONInspectorEntry &e, const QString &text) { m_model->handleSaveStringEdit(e, text); },
                [this](const JSONInspectorEntry &e, double value) { m_model->handleSaveNumberEdit(e, value); },
                [this](const JSONInspectorEntry &e, bool value) { m_model->handleSaveBoolEdit(e, value); },
                [this](const JSONInspectorEntry &e) { m_model->handleSaveNullEdit(e); },
            };
            m_inspector = new JSONInspectorPanel(*entry, actions, [this] {
                m_model->closeInspector();
                m_table->selectionModel()->clear();
            }, m_splitter);
            m_inspector->setMinimumHeight(220);
            m_inspector->setMaximumHeight(360);
            m_splitter->addWidget(m_inspector);
            m_splitter->setSizes({std::max(100, height() - 320), 320});
        } else if (!(m_inspector->model()->entry() == *entry)) {
            m_inspector->setEntry(*entry);
        }
    } else if (m_inspector) {
        m_inspector->deleteLater();
        m_inspector->hide();
        m_inspector = nullptr;
    }
    // Keep the table's current row on the selection the model holds.
    if (document && !m_model->selection() && m_table->selectionModel()->hasSelection()) {
        const QSignalBlocker blocker(m_table->selectionModel());
        m_table->selectionModel()->clear();
    }

    const JSONTreeTabModel::Overlay overlay = m_model->overlay();
    showOverlay(overlay,
                overlay == JSONTreeTabModel::Overlay::largeDocument
                    || (overlay == JSONTreeTabModel::Overlay::invalidJSON
                        && m_model->isAutoPreviewDisabled()));
    // The indicator covers whatever was shown before.
    if (overlay == JSONTreeTabModel::Overlay::loading)
        m_mainLayer->setVisible(false);
}

void JSONTreeTabView::showOverlay(JSONTreeTabModel::Overlay overlay, bool withButton)
{
    m_overlay->setVisible(overlay != JSONTreeTabModel::Overlay::none);
    const std::pair<JSONTreeTabModel::Overlay, bool> wanted {overlay, withButton};
    if (m_shownOverlay == wanted)
        return;
    m_shownOverlay = wanted;
    // Later: the old overlay's button may be the one whose click got us here.
    if (m_overlayContent) {
        m_overlayContent->hide();
        m_overlayContent->deleteLater();
        m_overlayContent = nullptr;
    }
    const QColor controlBackground = palette().color(QPalette::Base);
    const auto button = [this](const QString &title) {
        auto *load = new QPushButton(title);
        connect(load, &QPushButton::clicked, m_model, &JSONTreeTabModel::refreshPreview);
        return load;
    };
    switch (overlay) {
    case JSONTreeTabModel::Overlay::invalidJSON:
        m_overlayContent = new CenteredMessageView(
            QStringLiteral("Invalid JSON"), std::nullopt, std::nullopt, controlBackground,
            withButton ? button(QStringLiteral("Reload Preview")) : nullptr);
        break;
    case JSONTreeTabModel::Overlay::largeDocument:
        m_overlayContent = new CenteredMessageView(
            QStringLiteral("Auto-preview is disabled for large files"), std::nullopt,
            QStringLiteral("whale"), controlBackground, button(QStringLiteral("Load Preview")));
        break;
    case JSONTreeTabModel::Overlay::loading: {
        // The tab's own background covers the table; the indicator sits in its middle.
        m_overlayContent = new QWidget;
        auto *centre = new QVBoxLayout(m_overlayContent);
        centre->addWidget(new BusyIndicator(m_overlayContent), 0, Qt::AlignCenter);
        break;
    }
    case JSONTreeTabModel::Overlay::none:
        return;
    }
    m_overlayLayout->addWidget(m_overlayContent);
}
