#include "Modules/Network/WebsiteAudit/WebsiteAuditOverviewPanel.h"

#include "Modules/Network/WebsiteAudit/WebsiteAuditView.h"

#include <QLabel>
#include <QVBoxLayout>

WebsiteAuditOverviewPanel::WebsiteAuditOverviewPanel(WebsiteAuditView &screen, QWidget *parent)
    : QWidget(parent), m_screen(screen)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Crawled Pages"), this));
    layout->addStretch(1);
    connect(&m_screen, &WebsiteAuditView::contentChanged, this, &WebsiteAuditOverviewPanel::refresh);
}

void WebsiteAuditOverviewPanel::refresh() {}
