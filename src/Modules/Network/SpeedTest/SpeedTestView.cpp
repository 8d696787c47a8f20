#include "Modules/Network/SpeedTest/SpeedTestView.h"

#include "Extensions/ViewExtensions.h"

#include "Components/PaletteIcons.h"
#include "Components/ViewKit/ActivitySpinner.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Modules/Network/SpeedTest/SpeedGaugeView.h"
#include "Modules/Network/SpeedTest/SpeedTestHelpView.h"
#include "Modules/Network/SpeedTest/SpeedTestPresentation.h"
#include "Modules/Network/SpeedTest/SpeedTestViewModel.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/IconProvider.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A history card's rounded grey background.
class CardFrame final : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor grey(128, 128, 128);
        grey.setAlphaF(0.1);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, grey);
    }
};

} // namespace

MetricView::MetricView(const QString &icon, const QString &unit, QWidget *parent)
    : QWidget(parent),
      m_iconName(icon),
      m_unit(unit),
      m_icon(new QLabel(this)),
      m_number(new QLabel(this)),
      m_unitLabel(new QLabel(unit, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    QFont title = m_number->font();
    title.setPointSizeF(title.pointSizeF() * 1.6);
    m_number->setFont(title);
    m_number->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred); // never cut a figure
    layout->addWidget(m_number, 0, Qt::AlignBottom);
    QFont caption = m_unitLabel->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_unitLabel->setFont(caption);
    layout->addWidget(m_unitLabel, 0, Qt::AlignBottom);
    setValue(std::nullopt);
}

void MetricView::setValue(std::optional<double> value)
{
    m_value = value;
    m_number->setText(valueText());
    applyColours();
}

QString MetricView::valueText() const
{
    return SpeedTestPresentation::metricText(m_value, m_unit);
}

bool MetricView::isMuted() const
{
    return SpeedTestPresentation::metricIsMuted(m_value);
}

void MetricView::applyColours()
{
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const QColor primary = palette().color(QPalette::WindowText);
    QPalette number = m_number->palette();
    number.setColor(QPalette::WindowText, isMuted() ? secondary : primary);
    m_number->setPalette(number);
    QPalette unit = m_unitLabel->palette();
    unit.setColor(QPalette::WindowText, secondary);
    m_unitLabel->setPalette(unit);
    const int side = m_number->fontMetrics().ascent();
    m_icon->setPixmap(IconProvider::shared().icon(m_iconName, primary).pixmap(QSize(side, side)));
}

void MetricView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

SpeedTestView::SpeedTestView(ModelContainer *store, QWidget *parent)
    : QWidget(parent),
      m_model(new SpeedTestViewModel(store, this))
{
    setObjectName(QStringLiteral("speedTestView"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *panel = new QWidget(this);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(16, 16, 16, 16);
    auto *helpRow = new QHBoxLayout;
    helpRow->addStretch(1);
    auto *help = new QToolButton(panel);
    help->setObjectName(QStringLiteral("speedTestHelpButton"));
    help->setAutoRaise(true);
    help->setToolTip(QStringLiteral("How the Speed Test Works"));
    help->setIconSize(QSize(18, 18));
    PaletteIcons::follow(help, QStringLiteral("questionmark.circle"), QPalette::PlaceholderText);
    connect(help, &QToolButton::clicked, this, &SpeedTestView::showHelp);
    helpRow->addWidget(help);
    panelLayout->addLayout(helpRow);
    panelLayout->addStretch(1);

    m_gauge = new SpeedGaugeView(panel);
    m_gauge->setFixedSize(250, 250);
    panelLayout->addWidget(m_gauge, 0, Qt::AlignHCenter);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(16);
    m_latency = new MetricView(QStringLiteral("waveform.path.ecg"), QStringLiteral("ms"), panel);
    m_download = new MetricView(QStringLiteral("arrow.down"), QStringLiteral("Mbps"), panel);
    m_upload = new MetricView(QStringLiteral("arrow.up"), QStringLiteral("Mbps"), panel);
    tiles->addStretch(1);
    tiles->addWidget(m_latency);
    tiles->addWidget(m_download);
    tiles->addWidget(m_upload);
    tiles->addStretch(1);
    panelLayout->addLayout(tiles);
    panelLayout->addSpacing(40);

    auto *servers = new QHBoxLayout;
    m_picker = new QComboBox(panel);
    m_picker->setObjectName(QStringLiteral("speedTestServer"));
    m_picker->setFixedWidth(200);
    m_closest = new QPushButton(QStringLiteral("Closest"), panel);
    m_closest->setObjectName(QStringLiteral("speedTestClosest"));
    m_closest->setMinimumWidth(96);
    auto *overlay = new QHBoxLayout(m_closest);
    overlay->setContentsMargins(8, 0, 8, 0);
    m_closestSpinner = new ActivitySpinner(12, m_closest);
    overlay->addStretch(1);
    overlay->addWidget(m_closestSpinner);
    overlay->addStretch(1);
    servers->addStretch(1);
    servers->addWidget(m_picker);
    servers->addWidget(m_closest);
    servers->addStretch(1);
    panelLayout->addLayout(servers);
    panelLayout->addSpacing(12);

    m_start = new QPushButton(QStringLiteral("Start Test"), panel);
    m_start->setObjectName(QStringLiteral("speedTestStart"));
    m_start->setDefault(true);
    m_start->setMinimumWidth(140);
    m_start->setMinimumHeight(30);
    panelLayout->addWidget(m_start, 0, Qt::AlignHCenter);
    panelLayout->addStretch(1);
    panel->setMinimumWidth(380);
    row->addWidget(panel);

    row->addWidget(ViewExtensions::verticalDivider(this));

    auto *historyPane = new QWidget(this);
    auto *historyLayout = new QVBoxLayout(historyPane);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->setSpacing(0);
    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(8, 6, 8, 0);
    toolbar->addStretch(1);
    m_deleteAll = new QToolButton(historyPane);
    m_deleteAll->setObjectName(QStringLiteral("speedTestDeleteAll"));
    m_deleteAll->setAutoRaise(true);
    m_deleteAll->setToolTip(QStringLiteral("Delete all results"));
    PaletteIcons::follow(m_deleteAll, QStringLiteral("trash"), QPalette::WindowText);
    toolbar->addWidget(m_deleteAll);
    historyLayout->addLayout(toolbar);
    m_history = new QStackedWidget(historyPane);
    m_history->addWidget(new CenteredMessageView(QStringLiteral("No Speed Tests Yet"), std::nullopt,
                                                 std::nullopt, std::nullopt, nullptr, m_history));
    auto *scroll = new QScrollArea(m_history);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_cards = new QWidget(scroll);
    m_cards->setObjectName(QStringLiteral("speedTestHistory"));
    m_cardsLayout = new QVBoxLayout(m_cards);
    m_cardsLayout->setContentsMargins(16, 10, 16, 16);
    m_cardsLayout->setSpacing(8);
    m_cardsLayout->addStretch(1);
    scroll->setWidget(m_cards);
    m_history->addWidget(scroll);
    historyLayout->addWidget(m_history, 1);
    row->addWidget(historyPane, 1);

    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_fillingPicker || index < 0 || index >= m_model->servers().size())
            return;
        m_model->setSelectedServer(m_model->servers().at(index));
    });
    connect(m_closest, &QPushButton::clicked, this, [this] {
        if (m_model->closestServer())
            m_model->setSelectedServer(m_model->closestServer());
    });
    connect(m_start, &QPushButton::clicked, m_model, &SpeedTestViewModel::startTest);
    connect(m_deleteAll, &QToolButton::clicked, m_model, &SpeedTestViewModel::deleteAllResults);
    connect(m_model, &SpeedTestViewModel::changed, this, &SpeedTestView::refresh);
    connect(m_model, &SpeedTestViewModel::resultsChanged, this, &SpeedTestView::rebuildHistory);
    refresh();
    rebuildHistory();
}

void SpeedTestView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_model->appear();
}

bool SpeedTestView::showsEmptyHistory() const
{
    return m_history->currentIndex() == 0;
}

void SpeedTestView::rebuildPicker()
{
    QStringList names;
    for (const SpeedTestServer &server : m_model->servers())
        names << server.name;
    QStringList shown;
    for (int i = 0; i < m_picker->count(); ++i)
        shown << m_picker->itemText(i);
    m_fillingPicker = true;
    if (shown != names) {
        m_picker->clear();
        m_picker->addItems(names);
    }
    const auto &selected = m_model->selectedServer();
    m_picker->setCurrentIndex(selected ? int(m_model->servers().indexOf(*selected)) : -1);
    m_fillingPicker = false;
}

void SpeedTestView::refresh()
{
    const bool testing = m_model->isTestingLatency() || m_model->isTestingDownload()
                         || m_model->isTestingUpload();
    m_gauge->setValues(m_model->gaugeSpeed(), m_model->progress());
    m_latency->setValue(m_model->latency() ? std::optional(*m_model->latency() * 1000) : std::nullopt);
    m_download->setValue(m_model->downloadSpeed());
    m_upload->setValue(m_model->uploadSpeed());
    rebuildPicker();
    m_picker->setEnabled(!m_model->isLoadingServers() && !testing);
    m_closest->setEnabled(!m_model->isMeasuringLatencies() && !testing);
    m_closestSpinner->setSpinning(m_model->isMeasuringLatencies());
    m_start->setEnabled(!m_model->isLoadingServers() && !testing && !m_model->isRunning());
}

void SpeedTestView::rebuildHistory()
{
    while (m_cardsLayout->count() > 1) {
        QLayoutItem *item = m_cardsLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    const auto &results = m_model->results();
    for (qsizetype index = 0; index < qsizetype(results.size()); ++index) {
        const SpeedTestResult &result = results.at(index);
        auto *card = new CardFrame(m_cards);
        card->setObjectName(QStringLiteral("speedTestCard"));
        // 390 wide, wider only when a figure would otherwise be cut.
        card->setMinimumWidth(390);
        card->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        auto *cardLayout = new QHBoxLayout(card);
        cardLayout->setContentsMargins(14, 12, 10, 12);
        auto *column = new QVBoxLayout;
        column->setSpacing(16);
        auto *heading = new QVBoxLayout;
        heading->setSpacing(6);
        auto *title = new QLabel(SpeedTestPresentation::flagEmoji(result.country) + QLatin1Char(' ')
                                     + result.serverName,
                                 card);
        title->setTextFormat(Qt::PlainText);
        heading->addWidget(title);
        auto *when = new QLabel(QLocale().toString(result.created.toLocalTime(), QLocale::ShortFormat),
                                card);
        QFont caption = when->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        when->setFont(caption);
        when->setForegroundRole(QPalette::PlaceholderText);
        heading->addWidget(when);
        column->addLayout(heading);
        auto *tiles = new QHBoxLayout;
        tiles->setSpacing(16);
        auto *latency = new MetricView(QStringLiteral("waveform.path.ecg"), QStringLiteral("ms"), card);
        latency->setValue(result.latency * 1000);
        auto *down = new MetricView(QStringLiteral("arrow.down"), QStringLiteral("Mbps"), card);
        down->setValue(result.downloadSpeed);
        auto *up = new MetricView(QStringLiteral("arrow.up"), QStringLiteral("Mbps"), card);
        up->setValue(result.uploadSpeed);
        tiles->addWidget(latency);
        tiles->addWidget(down);
        tiles->addWidget(up);
        tiles->addStretch(1);
        column->addLayout(tiles);
        cardLayout->addLayout(column, 1);
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("speedTestDeleteResult"));
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("Delete this result"));
        PaletteIcons::follow(remove, QStringLiteral("trash"), QPalette::WindowText);
        connect(remove, &QToolButton::clicked, this, [this, result] {
            // Deferred: the button's own card goes with the list it belongs to.
            QMetaObject::invokeMethod(this, [this, result] { m_model->deleteResult(result); },
                                      Qt::QueuedConnection);
        });
        cardLayout->addWidget(remove, 0, Qt::AlignTop);
        m_cardsLayout->insertWidget(int(index), card, 0, Qt::AlignLeft);
    }
    // One width for every card: the widest one's.
    int width = 390;
    for (auto *card : m_cards->findChildren<CardFrame *>(QString(), Qt::FindDirectChildrenOnly))
        width = std::max(width, card->sizeHint().width());
    for (auto *card : m_cards->findChildren<CardFrame *>(QString(), Qt::FindDirectChildrenOnly))
        card->setMinimumWidth(width);
    m_history->setCurrentIndex(results.empty() ? 0 : 1);
    m_deleteAll->setVisible(!results.empty());
}

QDialog *SpeedTestView::showHelp()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("speedTestHelpSheet"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("How the Speed Test Works"));
    dialog->setMinimumWidth(650);
    dialog->resize(650, 560);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *help = new SpeedTestHelpView(m_model->servers(), dialog);
    connect(help, &SpeedTestHelpView::doneClicked, dialog, &QDialog::accept);
    // Escape closes the sheet even while the document holds the keyboard focus.
    new QShortcut(QKeySequence::Cancel, dialog, dialog, &QDialog::reject, Qt::WindowShortcut);
    layout->addWidget(help);
    dialog->open();
    return dialog;
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::speedTest,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new SpeedTestView(arguments.modelContainer, parent);
                            })
