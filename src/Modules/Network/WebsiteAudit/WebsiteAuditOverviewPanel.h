#pragma once

#include <QWidget>

class WebsiteAuditView;

// The audit's first panel: the issue cards, the crawled pages and the selected page's links.
class WebsiteAuditOverviewPanel final : public QWidget
{
    Q_OBJECT
public:
    WebsiteAuditOverviewPanel(WebsiteAuditView &screen, QWidget *parent = nullptr);

private:
    void refresh();

    WebsiteAuditView &m_screen;
};
