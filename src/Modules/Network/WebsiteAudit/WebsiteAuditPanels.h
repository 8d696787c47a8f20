#pragma once

class QWidget;
class WebsiteAuditView;

// The four finding panels of the audit screen. Each builds its whole panel area (its list and,
// under it, the details of the selected row in a split), reads the screen's view model, and
// rebuilds itself on WebsiteAuditView::contentChanged. The screen owns what they return and
// replaces it when another panel is picked.
[[nodiscard]] QWidget *makeWebsiteAuditLinksPanel(WebsiteAuditView &screen, QWidget *parent);
[[nodiscard]] QWidget *makeWebsiteAuditMetadataPanel(WebsiteAuditView &screen, QWidget *parent);
[[nodiscard]] QWidget *makeWebsiteAuditIndexingPanel(WebsiteAuditView &screen, QWidget *parent);
[[nodiscard]] QWidget *makeWebsiteAuditImagesPanel(WebsiteAuditView &screen, QWidget *parent);
