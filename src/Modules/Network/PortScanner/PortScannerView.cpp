#include "Modules/Network/PortScanner/PortScannerView.h"

#include "Extensions/ViewExtensions.h"

#include "Components/PaletteIcons.h"
#include "Components/ViewKit/ActivityButton.h"
#include "Components/ViewKit/ActivitySpinner.h"
#include "Components/ViewKit/CodeBlock.h"
#include "Components/ViewKit/TabPicker.h"
#include "Modules/Network/PortScanner/PortScannerViewModel.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr const char *kDownloadHostKey = "portScanner.nmapDownloadBaseURL";

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget *caption(const QString &text, QWidget *control, QWidget *parent)
{
    auto *group = new QWidget(parent);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *label = new QLabel(text, group);
    label->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(label);
    layout->addWidget(control, 0, Qt::AlignLeft);
    return group;
}

// A help sheet: a header with the title and Done, then the content, in a column 16 apart.
QDialog *sheet(QWidget *parent, const QString &title, int width, QVBoxLayout **content)
{
    auto *dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setFixedWidth(width);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    auto *header = new QHBoxLayout;
    auto *heading = new QLabel(title, dialog);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    header->addWidget(heading);
    header->addStretch(1);
    auto *done = new QPushButton(QStringLiteral("Done"), dialog);
    done->setDefault(true);
    QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    header->addWidget(done);
    layout->addLayout(header);
    *content = layout;
    return dialog;
}

QString downloadPage()
{
    QString host = UserDefaults::standard().string(QString::fromLatin1(kDownloadHostKey)).value_or(QString());
    if (host.trimmed().isEmpty())
        host = QStringLiteral("https://nmap.org");
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QStringLiteral("/download.html");
}

} // namespace

PortScannerView::PortScannerView(const QString &windowID, QWidget *parent)
    : QWidget(parent),
      m_model(new PortScannerViewModel(windowID, this))
{
    setObjectName(QStringLiteral("portScannerView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QHBoxLayout *rowLayout = ViewExtensions::centeredControlsRow(layout, this);
    QWidget *row = rowLayout->parentWidget();
    m_target = ViewExtensions::titleField(QStringLiteral("portScannerTarget"),
                                          QStringLiteral("Enter a scan target"), row);
    m_target->setText(m_model->target());
    rowLayout->addWidget(m_target, 1);

    m_settings = new QPushButton(QStringLiteral("Settings"), row);
    m_settings->setToolTip(QStringLiteral("Scan settings."));
    m_settings->setMinimumHeight(30);
    rowLayout->addWidget(m_settings);

    m_scan = new ActivityButton(14, QStringLiteral("Scan"), row);
    m_scan->setObjectName(QStringLiteral("portScannerScan"));
    m_scan->setMinimumWidth(88);
    rowLayout->addWidget(m_scan);
    rowLayout->addSpacing(16);
    layout->addWidget(divider(this));

    auto *header = new QHBoxLayout;
    header->setContentsMargins(6, 6, 6, 6);
    header->addWidget(new QLabel(QStringLiteral("Scan Results"), this));
    header->addStretch(1);
    m_copy = new QToolButton(this);
    m_copy->setObjectName(QStringLiteral("portScannerCopy"));
    m_copy->setAutoRaise(true);
    m_copy->setText(QStringLiteral("Copy"));
    m_copy->setToolTip(QStringLiteral("Copy results to clipboard."));
    m_copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_copy->setIconSize(QSize(14, 14));
    PaletteIcons::follow(m_copy, QStringLiteral("icons8-copy"), QPalette::WindowText);
    header->addWidget(m_copy);
    layout->addLayout(header);
    layout->addWidget(divider(this));

    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName(QStringLiteral("portScannerTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Port"), QStringLiteral("State"),
                                        QStringLiteral("Service"), QStringLiteral("Version")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setSectionsClickable(false);
    for (int column = 0; column < 3; ++column) {
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
        m_table->setColumnWidth(column, 100);
    }
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table, 1);

    m_statusDivider = divider(this);
    layout->addWidget(m_statusDivider);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("portScannerStatus"));
    m_status->setContentsMargins(10, 7, 10, 7);
    m_status->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_status);

    connect(m_target, &QLineEdit::textEdited, m_model, &PortScannerViewModel::setTarget);
    connect(m_target, &QLineEdit::returnPressed, m_model, &PortScannerViewModel::startScan);
    connect(m_scan, &QPushButton::clicked, m_model, &PortScannerViewModel::handleScanAction);
    connect(m_settings, &QPushButton::clicked, this, &PortScannerView::openSettings);
    connect(m_copy, &QToolButton::clicked, this, &PortScannerView::copyScanResults);
    connect(m_model, &PortScannerViewModel::settingsChanged, this, &PortScannerView::refresh);
    connect(m_model, &PortScannerViewModel::stateChanged, this, &PortScannerView::refresh);
    connect(m_model, &PortScannerViewModel::installHelpRequested, this,
            &PortScannerView::showInstallHelp);
    connect(m_model, &PortScannerViewModel::rootHelpRequested, this, &PortScannerView::showRootHelp);
    refresh();
}

PortScannerView::~PortScannerView() = default;

void PortScannerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_model->loadScanResults();
}

void PortScannerView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_model->stopScan();
}

void PortScannerView::refresh()
{
    const bool scanning = m_model->isScanning();
    m_target->setEnabled(!scanning);
    m_settings->setEnabled(!scanning);
    m_scan->showState(scanning, m_model->canPressScan());
    m_copy->setEnabled(!scanning && !m_model->scanResults().isEmpty());

    const QList<ScanResult> &results = m_model->scanResults();
    m_table->setRowCount(int(results.size()));
    for (int row = 0; row < results.size(); ++row) {
        const ScanResult &result = results.at(row);
        const QStringList cells {QString::number(result.port) + QStringLiteral("/tcp"), result.state,
                                 result.service, result.version};
        for (int column = 0; column < 4; ++column) {
            QTableWidgetItem *item = m_table->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(row, column, item);
            }
            item->setText(cells.at(column));
        }
    }

    const std::optional<QString> line = m_model->statusLine();
    m_statusDivider->setVisible(line.has_value());
    m_status->setVisible(line.has_value());
    m_status->setText(m_status->fontMetrics().elidedText(line.value_or(QString()), Qt::ElideRight,
                                                         qMax(100, width() - 20)));
    m_status->setToolTip(line.value_or(QString()));
}

void PortScannerView::copyScanResults()
{
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(m_model->copyText());
}

void PortScannerView::openSettings()
{
    if (m_model->isScanning())
        return;
    if (m_popover) {
        m_popover->close();
        return;
    }
    m_popover = new QFrame(this, Qt::Popup);
    m_popover->setObjectName(QStringLiteral("portScannerSettings"));
    m_popover->setFrameShape(QFrame::StyledPanel);
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_popover, &QObject::destroyed, this, [this] { m_popover = nullptr; });
    auto *layout = new QVBoxLayout(m_popover);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    auto *title = new QLabel(QStringLiteral("Scan Settings"), m_popover);
    QFont headline = title->font();
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    layout->addWidget(title);

    const QStringList typeValues {QStringLiteral("connect"), QStringLiteral("syn")};
    auto *type = new TabPicker({QStringLiteral("Standard"), QStringLiteral("Stealth")},
                               int(typeValues.indexOf(m_model->scanTypeRawValue())), m_popover);
    type->setObjectName(QStringLiteral("portScannerScanType"));
    type->setFixedWidth(280);
    connect(type, &TabPicker::selected, this,
            [this, typeValues](int index) { m_model->setScanTypeRawValue(typeValues.value(index)); });
    layout->addWidget(caption(QStringLiteral("Scan Type"), type, m_popover));

    const QStringList rangeValues {QStringLiteral("all"), QStringLiteral("top100"),
                                   QStringLiteral("top1000"), QStringLiteral("custom")};
    auto *range = new TabPicker({QStringLiteral("All Ports"), QStringLiteral("Top 100"),
                                 QStringLiteral("Top 1000"), QStringLiteral("Custom")},
                                int(rangeValues.indexOf(m_model->portRangeModeRawValue())), m_popover);
    range->setObjectName(QStringLiteral("portScannerPortRange"));
    range->setFixedWidth(280);
    layout->addWidget(caption(QStringLiteral("Port Range"), range, m_popover));
    auto *ports = new QLineEdit(m_model->portRange(), m_popover);
    ports->setObjectName(QStringLiteral("portScannerCustomPorts"));
    ports->setPlaceholderText(QStringLiteral("e.g. 1-1024, 80,443"));
    ports->setToolTip(QStringLiteral("Specify ports to scan."));
    ports->setFixedWidth(280);
    ports->setVisible(m_model->portRangeMode() == PortRangeMode::custom);
    layout->addWidget(ports);
    connect(ports, &QLineEdit::textEdited, m_model, &PortScannerViewModel::setPortRange);
    connect(range, &TabPicker::selected, this, [this, rangeValues, ports](int index) {
        m_model->setPortRangeModeRawValue(rangeValues.value(index));
        ports->setVisible(m_model->portRangeMode() == PortRangeMode::custom);
        m_popover->adjustSize();
    });

    auto *speed = new TabPicker({QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                                 QStringLiteral("T4"), QStringLiteral("T5")},
                                m_model->scanSpeed() >= 1 && m_model->scanSpeed() <= 5
                                    ? int(m_model->scanSpeed() - 1)
                                    : -1,
                                m_popover);
    speed->setObjectName(QStringLiteral("portScannerSpeed"));
    speed->setToolTip(QStringLiteral("Scan Speed"));
    speed->setFixedWidth(280);
    connect(speed, &TabPicker::selected, this, [this](int index) { m_model->setScanSpeed(index + 1); });
    layout->addWidget(caption(QStringLiteral("Scan Speed"), speed, m_popover));

    auto *checks = new QVBoxLayout;
    checks->setSpacing(6);
    auto *versions = new QCheckBox(QStringLiteral("Enable Version Detection"), m_popover);
    versions->setChecked(m_model->enableVersionDetection());
    connect(versions, &QCheckBox::toggled, m_model, &PortScannerViewModel::setEnableVersionDetection);
    auto *os = new QCheckBox(QStringLiteral("Enable OS Detection"), m_popover);
    os->setChecked(m_model->enableOSDetection());
    connect(os, &QCheckBox::toggled, m_model, &PortScannerViewModel::setEnableOSDetection);
    checks->addWidget(versions);
    checks->addWidget(os);
    layout->addLayout(checks);

    m_popover->adjustSize();
    const QPoint below = m_settings->mapToGlobal(
        QPoint(m_settings->width() / 2 - m_popover->width() / 2, m_settings->height() + 4));
    m_popover->move(below);
    m_popover->show();
}

QDialog *PortScannerView::showInstallHelp()
{
    QVBoxLayout *content = nullptr;
    QDialog *dialog = sheet(this, QStringLiteral("Nmap is not installed"), 480, &content);
    dialog->setObjectName(QStringLiteral("portScannerInstallHelp"));
    content->addWidget(wrapped(QStringLiteral("Nmap is required for the Port Scanner tool to work. "
                                              "You can install it using one of the following options:"),
                               dialog));
    auto *first = new QVBoxLayout;
    first->setSpacing(4);
    first->addWidget(wrapped(QStringLiteral("1. Use your package manager from a terminal:"), dialog));
    first->addWidget(new CodeBlock(QStringLiteral("sudo apt install nmap"), dialog));
    content->addLayout(first);
    auto *second = new QVBoxLayout;
    second->setSpacing(4);
    second->addWidget(wrapped(QStringLiteral("2. Download from the official site and follow "
                                             "installation instructions:"),
                              dialog));
    const QString page = downloadPage();
    auto *link = new QLabel(QStringLiteral("<a href=\"%1#linux-rpm\">%1</a>").arg(page.toHtmlEscaped()),
                            dialog);
    link->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link, &QLabel::linkActivated, this, [](const QString &href) {
        const QUrl url(href);
        if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
            QDesktopServices::openUrl(url);
    });
    second->addWidget(link);
    content->addLayout(second);
    dialog->open();
    return dialog;
}

QDialog *PortScannerView::showRootHelp()
{
    QVBoxLayout *content = nullptr;
    QDialog *dialog = sheet(this, QStringLiteral("Root access required"), 640, &content);
    dialog->setObjectName(QStringLiteral("portScannerRootHelp"));
    content->addWidget(wrapped(
        QStringLiteral("Brindlex uses Nmap as its port scanning engine. Nmap needs raw network "
                       "access to perform certain types of scans, such as SYN stealth scans or OS "
                       "detection. Without it, these scans are unavailable."),
        dialog));
    content->addWidget(wrapped(
        QStringLiteral("If you prefer not to grant this access, you can still scan using the "
                       "Standard scan type with OS detection turned off. These settings do not "
                       "require elevated permissions and work out of the box."),
        dialog));
    auto *bold = wrapped(QStringLiteral("Give Nmap the network capabilities it needs"), dialog);
    QFont font = bold->font();
    font.setBold(true);
    bold->setFont(font);
    content->addWidget(bold);
    content->addWidget(wrapped(
        QStringLiteral("Linux can grant a program raw network access without making it run as "
                       "root. Copy and run the following command in a terminal; Brindlex then "
                       "runs Nmap with --privileged. Installing a new Nmap package removes the "
                       "capabilities, so run it again after an upgrade:"),
        dialog));
    content->addWidget(new CodeBlock(
        QStringLiteral("sudo setcap cap_net_raw,cap_net_admin,cap_net_bind_service+eip "
                       "\"$(command -v nmap)\""),
        dialog));
    dialog->open();
    return dialog;
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::portScanner,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new PortScannerView(arguments.windowID, parent);
                            })
