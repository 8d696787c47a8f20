#include "Modules/Network/HTTPClient/HTTPResponseView.h"

#include "Components/FastTextView/FastTextView.h"
#include "Components/ShellIcons.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Components/ViewKit/TabPicker.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QColor statusColour(HTTPResponse::StatusColor colour)
{
    switch (colour) {
    case HTTPResponse::StatusColor::green: return QColor(52, 199, 89);
    case HTTPResponse::StatusColor::blue: return QColor(0, 122, 255);
    case HTTPResponse::StatusColor::orange: return QColor(255, 149, 0);
    case HTTPResponse::StatusColor::red: return QColor(255, 59, 48);
    case HTTPResponse::StatusColor::gray: break;
    }
    return QColor(142, 142, 147);
}

QFont monospacedBody(bool medium)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(QFont().pointSizeF());
    if (medium)
        font.setWeight(QFont::Medium);
    return font;
}

QFrame *verticalDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(20);
    return divider;
}

QFrame *horizontalDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    return divider;
}

// A tab: its text or table, and its empty state.
QStackedWidget *tabPage(QWidget *content, const QString &emptyTitle, QWidget *parent)
{
    auto *page = new QStackedWidget(parent);
    page->addWidget(content);
    page->addWidget(new CenteredMessageView(emptyTitle, std::nullopt, std::nullopt, std::nullopt, nullptr, page));
    return page;
}

} // namespace

HTTPResponseView::HTTPResponseView(ThemeManager *themeManager, SettingsManager *settingsManager, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("httpResponseView"));
    setMinimumWidth(300);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_statusBar = new QWidget(this);
    m_statusBar->setObjectName(QStringLiteral("httpStatusBar"));
    m_statusBar->setAutoFillBackground(true);
    m_statusBar->setBackgroundRole(QPalette::Window);
    auto *bar = new QHBoxLayout(m_statusBar);
    bar->setContentsMargins(12, 8, 12, 8);
    bar->setSpacing(12);

    m_loadingRow = new QWidget(m_statusBar);
    auto *loading = new QHBoxLayout(m_loadingRow);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(8);
    auto *spinner = new QProgressBar(m_loadingRow);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(60, 8);
    auto *sending = new QLabel(QStringLiteral("Sending request..."), m_loadingRow);
    sending->setFont(monospacedBody(true));
    sending->setForegroundRole(QPalette::PlaceholderText);
    loading->addWidget(spinner);
    loading->addWidget(sending);
    bar->addWidget(m_loadingRow);

    m_resultRow = new QWidget(m_statusBar);
    auto *result = new QHBoxLayout(m_resultRow);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(12);
    auto *status = new QHBoxLayout;
    status->setSpacing(6);
    m_dot = new QLabel(m_resultRow);
    m_dot->setFixedSize(8, 8);
    m_statusText = new QLabel(m_resultRow);
    m_statusText->setObjectName(QStringLiteral("httpStatusText"));
    m_statusText->setFont(monospacedBody(true));
    status->addWidget(m_dot);
    status->addWidget(m_statusText);
    result->addLayout(status);
    result->addWidget(verticalDivider(m_resultRow));
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    const auto captionPair = [&](QLabel *&icon, QLabel *&text) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        icon = new QLabel(m_resultRow);
        text = new QLabel(m_resultRow);
        text->setFont(caption);
        text->setForegroundRole(QPalette::PlaceholderText);
        row->addWidget(icon);
        row->addWidget(text);
        result->addLayout(row);
    };
    captionPair(m_timeIcon, m_timeText);
    captionPair(m_sizeIcon, m_sizeText);
    m_timeText->setObjectName(QStringLiteral("httpTimeText"));
    m_sizeText->setObjectName(QStringLiteral("httpSizeText"));
    bar->addWidget(m_resultRow);
    bar->addStretch(1);
    layout->addWidget(m_statusBar);
    layout->addWidget(horizontalDivider(this));

    m_tabs = new TabPicker({QStringLiteral("Console"), QStringLiteral("Body"), QStringLiteral("Headers")}, 0, this);
    m_tabs->setObjectName(QStringLiteral("httpResponseTabs"));
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(8, 6, 8, 6);
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    layout->addLayout(tabRow);
    layout->addWidget(horizontalDivider(this));

    FastTextView::Options options;
    options.isEditable = false;
    m_console = new FastTextView(QString(), options, themeManager, settingsManager, this);
    m_console->setObjectName(QStringLiteral("httpConsole"));
    m_body = new FastTextView(QString(), options, themeManager, settingsManager, this);
    m_body->setObjectName(QStringLiteral("httpBody"));
    m_headers = new QTableWidget(0, 2, this);
    m_headers->setObjectName(QStringLiteral("httpHeaders"));
    m_headers->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    m_headers->verticalHeader()->hide();
    m_headers->horizontalHeader()->setStretchLastSection(true);
    m_headers->setColumnWidth(0, 200);
    m_headers->horizontalHeader()->setMinimumSectionSize(150);
    m_headers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_headers->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_headers->setFont(monospacedBody(false));
    m_headers->setFrameShape(QFrame::NoFrame);

    m_pages = new QStackedWidget(this);
    m_consolePage = tabPage(m_console, QStringLiteral("No Request/Response"), m_pages);
    m_bodyPage = tabPage(m_body, QStringLiteral("No Response Body"), m_pages);
    m_headersPage = tabPage(m_headers, QStringLiteral("No Response Headers"), m_pages);
    m_pages->addWidget(m_consolePage);
    m_pages->addWidget(m_bodyPage);
    m_pages->addWidget(m_headersPage);
    auto *dim = new QGraphicsOpacityEffect(m_pages);
    dim->setOpacity(1.0);
    m_pages->setGraphicsEffect(dim);
    layout->addWidget(m_pages, 1);
    connect(m_tabs, &TabPicker::selected, this, [this](int index) { setSelectedTab(ResponseTab(index)); });

    show(std::nullopt, std::nullopt, false, {});
}

void HTTPResponseView::setSelectedTab(ResponseTab tab)
{
    m_selectedTab = tab;
    m_tabs->setSelectedIndex(int(tab));
    m_pages->setCurrentIndex(int(tab));
}

void HTTPResponseView::show(const std::optional<HTTPRequest> &request, const std::optional<HTTPResponse> &response,
                            bool isLoading, const HTTPResponsePresentation &presentation)
{
    m_loadingRow->setVisible(isLoading);
    m_resultRow->setVisible(!isLoading);
    m_statusColor = response ? std::optional(response->statusColor()) : std::nullopt;
    m_statusText->setText(response ? HTTPResponsePresentation::statusText(*response) : QString());
    m_statusText->setVisible(response.has_value());
    m_timeText->setText(response ? response->formattedResponseTime() : QStringLiteral("0 ms"));
    m_sizeText->setText(response ? response->formattedResponseSize() : QStringLiteral("0 B"));
    applyStatusColour();

    // Texts are set only when they change: the view keeps its scroll and selection otherwise.
    const bool hasConsole = request.has_value() && !presentation.consoleText.isEmpty();
    if (hasConsole && presentation.consoleText != m_shownConsole) {
        m_shownConsole = presentation.consoleText;
        m_console->setText(m_shownConsole);
    }
    m_consolePage->setCurrentIndex(hasConsole ? 0 : 1);
    const bool hasBody = response.has_value() && !presentation.bodyText.isEmpty();
    if (hasBody && presentation.bodyText != m_shownBody) {
        m_shownBody = presentation.bodyText;
        m_body->setText(m_shownBody);
    } else if (!hasBody && !m_shownBody.isEmpty()) {
        m_shownBody.clear();
        m_body->setText(QString());
    }
    m_bodyPage->setCurrentIndex(hasBody ? 0 : 1);

    m_headers->setRowCount(int(presentation.headerItems.size()));
    for (int row = 0; row < presentation.headerItems.size(); ++row) {
        m_headers->setItem(row, 0, new QTableWidgetItem(presentation.headerItems[row].first));
        m_headers->setItem(row, 1, new QTableWidgetItem(presentation.headerItems[row].second));
    }
    m_headersPage->setCurrentIndex(response && !presentation.headerItems.isEmpty() ? 0 : 1);

    static_cast<QGraphicsOpacityEffect *>(m_pages->graphicsEffect())->setOpacity(isLoading ? 0.4 : 1.0);
}

std::optional<QString> HTTPResponseView::emptyState(ResponseTab tab) const
{
    const QStackedWidget *page = tab == ResponseTab::console ? m_consolePage
                                 : tab == ResponseTab::body  ? m_bodyPage
                                                             : m_headersPage;
    if (page->currentIndex() == 0)
        return std::nullopt;
    return static_cast<CenteredMessageView *>(page->widget(1))->titleLabel()->text();
}

void HTTPResponseView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyStatusColour();
}

void HTTPResponseView::applyStatusColour()
{
    const QColor colour = statusColour(m_statusColor.value_or(HTTPResponse::StatusColor::gray));
    m_dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(colour.name()));
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    m_timeIcon->setPixmap(shellIcon(QStringLiteral("clock"), secondary).pixmap(12, 12));
    m_sizeIcon->setPixmap(shellIcon(QStringLiteral("arrow.down.circle"), secondary).pixmap(12, 12));
}
