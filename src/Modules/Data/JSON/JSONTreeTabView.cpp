#include "Modules/Data/JSON/JSONTreeTabView.h"

#include "Modules/Data/JSON/JSONInspectorPanel.h"
#include "Modules/Data/JSON/JSONStatusBanner.h"
#include "Modules/Data/JSON/JSONTableView.h"
#include "Platform/IconProvider.h"
#include "Settings/SettingsManager.h"
#include "Theme/ThemeManager.h"

#include <QLabel>
#include <QProgressBar>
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
    m_staleBanner = new JSONStatusBanner(JSONStatusBanner::Kind::warning, m_mainLayer);
    m_staleBanner->setMessage(QStringLiteral("Preview is out of date."));
    m_staleBanner->setActionTitle(QStringLiteral("Refresh"));
    connect(m_staleBanner, &JSONStatusBanner::actionTriggered, m_model, &JSONTreeTabModel::refreshPreview);
    main->addWidget(m_staleBanner);
    m_splitter = new QSplitter(Qt::Vertical, m_mainLayer);
    m_splitter->setChildrenCollapsible(false);
    m_table = new JSONTableView(m_splitter);
    m_splitter->addWidget(m_table);
    main->addWidget(m_splitter, 1);
    stack->addWidget(m_mainLayer, 1);

    // The overlay: a centred message with an optional button, or the progress indicator.
    m_overlay = new QWidget(this);
    auto *overlay = new QVBoxLayout(m_overlay);
    overlay->addStretch(1);
    m_overlayIcon = new QLabel(m_overlay);
    m_overlayIcon->setAlignment(Qt::AlignCenter);
    overlay->addWidget(m_overlayIcon);
    m_overlayTitle = new QLabel(m_overlay);
    m_overlayTitle->setAlignment(Qt::AlignCenter);
    m_overlayTitle->setWordWrap(true);
    QFont titleFont = m_overlayTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    m_overlayTitle->setFont(titleFont);
    overlay->addWidget(m_overlayTitle);
    m_overlayButton = new QPushButton(m_overlay);
    overlay->addWidget(m_overlayButton, 0, Qt::AlignHCenter);
    connect(m_overlayButton, &QPushButton::clicked, m_model, &JSONTreeTabModel::refreshPreview);
    m_progress = new QProgressBar(m_overlay);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(160);
    overlay->addWidget(m_progress, 0, Qt::AlignHCenter);
    overlay->addStretch(1);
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
                                             : QString::fromLatin1(SettingsManager::kDefaultFontFamily);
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
    m_staleBanner->setBackgroundColor(background);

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
    m_overlay->setVisible(overlay != JSONTreeTabModel::Overlay::none);
    m_progress->setVisible(overlay == JSONTreeTabModel::Overlay::loading);
    m_overlayIcon->setVisible(overlay == JSONTreeTabModel::Overlay::largeDocument);
    m_overlayTitle->setVisible(overlay == JSONTreeTabModel::Overlay::invalidJSON
                               || overlay == JSONTreeTabModel::Overlay::largeDocument);
    switch (overlay) {
    case JSONTreeTabModel::Overlay::invalidJSON:
        m_overlayTitle->setText(QStringLiteral("Invalid JSON"));
        m_overlayButton->setText(QStringLiteral("Reload Preview"));
        m_overlayButton->setVisible(m_model->isAutoPreviewDisabled());
        break;
    case JSONTreeTabModel::Overlay::largeDocument:
        m_overlayTitle->setText(QStringLiteral("Auto-preview is disabled for large files"));
        m_overlayIcon->setPixmap(IconProvider::shared().icon(QStringLiteral("whale"), QColor(128, 128, 128, 204)).pixmap(42, 42));
        m_overlayButton->setText(QStringLiteral("Load Preview"));
        m_overlayButton->setVisible(true);
        break;
    case JSONTreeTabModel::Overlay::loading:
    case JSONTreeTabModel::Overlay::none:
        m_overlayButton->setVisible(false);
        break;
    }
    // The indicator covers whatever was shown before.
    if (overlay == JSONTreeTabModel::Overlay::loading)
        m_mainLayer->setVisible(false);
}
