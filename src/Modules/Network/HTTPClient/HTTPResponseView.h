#pragma once

#include "Modules/Network/HTTPClient/HTTPResponsePresentation.h"

#include <QWidget>

#include <optional>

class FastTextView;
class QLabel;
class QStackedWidget;
class QTableWidget;
class SettingsManager;
class TabPicker;
class ThemeManager;

// The response pane of the HTTP client: the status bar (outcome, time, size), the tab picker and
// the Console, Body and Headers tabs. It only shows what the tool hands it; its texts are the
// windowed text views, so a body of any size scrolls and selects without a freeze.
class HTTPResponseView final : public QWidget
{
    Q_OBJECT

public:
    enum class ResponseTab { console, body, headers };

    HTTPResponseView(ThemeManager *themeManager, SettingsManager *settingsManager, QWidget *parent = nullptr);

    void show(const std::optional<HTTPRequest> &request, const std::optional<HTTPResponse> &response,
              bool isLoading, const HTTPResponsePresentation &presentation);
    [[nodiscard]] ResponseTab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(ResponseTab tab);

    [[nodiscard]] QLabel *statusLabel() const { return m_statusText; }
    [[nodiscard]] QLabel *timeLabel() const { return m_timeText; }
    [[nodiscard]] QLabel *sizeLabel() const { return m_sizeText; }
    [[nodiscard]] FastTextView *consoleView() const { return m_console; }
    [[nodiscard]] FastTextView *bodyView() const { return m_body; }
    [[nodiscard]] QTableWidget *headersTable() const { return m_headers; }
    [[nodiscard]] QStackedWidget *pages() const { return m_pages; }
    // The title of the empty state a tab shows, or nothing when it shows its content.
    [[nodiscard]] std::optional<QString> emptyState(ResponseTab tab) const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyStatusColour();

    ResponseTab m_selectedTab = ResponseTab::console;
    std::optional<HTTPResponse::StatusColor> m_statusColor;
    QWidget *m_statusBar = nullptr;
    QWidget *m_loadingRow = nullptr;
    QWidget *m_resultRow = nullptr;
    QLabel *m_dot = nullptr;
    QLabel *m_statusText = nullptr;
    QLabel *m_timeIcon = nullptr;
    QLabel *m_timeText = nullptr;
    QLabel *m_sizeIcon = nullptr;
    QLabel *m_sizeText = nullptr;
    TabPicker *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    // Per tab: the content page and its empty state.
    QStackedWidget *m_consolePage = nullptr;
    QStackedWidget *m_bodyPage = nullptr;
    QStackedWidget *m_headersPage = nullptr;
    FastTextView *m_console = nullptr;
    FastTextView *m_body = nullptr;
    QTableWidget *m_headers = nullptr;
    QString m_shownConsole;
    QString m_shownBody;
};
