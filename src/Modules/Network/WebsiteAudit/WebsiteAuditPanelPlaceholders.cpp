#include "Modules/Network/WebsiteAudit/WebsiteAuditPanels.h"

#include "Modules/Network/WebsiteAudit/WebsiteAuditView.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget *placeholder(WebsiteAuditView &screen, WebsiteAuditPanel panel, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(WebsiteAuditPanels::rawValue(panel), widget));
    header->addStretch(1);
    header->addWidget(screen.exportButton(panel, false, widget));
    layout->addLayout(header);
    layout->addStretch(1);
    return widget;
}

} // namespace

QWidget *makeWebsiteAuditLinksPanel(WebsiteAuditView &screen, QWidget *parent)
{
    return placeholder(screen, WebsiteAuditPanel::links, parent);
}

QWidget *makeWebsiteAuditMetadataPanel(WebsiteAuditView &screen, QWidget *parent)
{
    return placeholder(screen, WebsiteAuditPanel::metadata, parent);
}

QWidget *makeWebsiteAuditIndexingPanel(WebsiteAuditView &screen, QWidget *parent)
{
    return placeholder(screen, WebsiteAuditPanel::indexing, parent);
}

QWidget *makeWebsiteAuditImagesPanel(WebsiteAuditView &screen, QWidget *parent)
{
    return placeholder(screen, WebsiteAuditPanel::images, parent);
}
