#include "Modules/Data/AppBundleTool/AppBundleToolView.h"

#include "Components/FileState/DropAreaView.h"
#include "Components/FileState/DropTarget.h"
#include "Components/FrontToolCommands.h"
#include "Components/PaletteIcons.h"
#include "Components/RecentFilesMenu.h"
#include "Components/ShellIcons.h"
#include "Components/ViewKit/CenteredLoadingView.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Components/ViewKit/FormSectionTable.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Data/AppBundleTool/AppBundleToolModel.h"
#include "Modules/Data/AppBundleTool/AppBundleToolRows.h"
#include "Modules/Data/AppBundleTool/AppBundleToolService.h"
#include "Modules/Data/AppBundleTool/AppCodeSigning.h"
#include "Modules/Data/AppBundleTool/AppPrivacySections.h"
#include "Navigation/ToolViewRegistry.h"
#include "Storage/RecentURLStore.h"

#include <QLocale>
#include <QShowEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace AppBundleInspectorText;
using namespace InspectorRows;

// A warning under a list the inspection cut short.
QLabel *truncationNotice(const QString &text, QWidget *parent)
{
    auto *notice = new QLabel(QStringLiteral("\u26A0 ") + text, parent);
    ViewExtensions::setTextColor(notice, &warningColor);
    return notice;
}

// A symbol drawn in the secondary colour, redrawn after a theme or appearance switch.
class PaletteIconLabel final : public QLabel
{
public:
    PaletteIconLabel(QString name, int size, QWidget *parent) : QLabel(parent), m_name(std::move(name)), m_size(size)
    {
        draw();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            draw();
        QLabel::changeEvent(event);
    }

private:
    void draw() { setPixmap(shellPixmap(m_name, SystemColors::secondaryLabel(palette()), m_size, devicePixelRatioF())); }
    QString m_name;
    int m_size;
};

// The dashed accent frame drawn over the screen while a drag hovers; takes no input.
class DropHighlight final : public QWidget
{
public:
    explicit DropHighlight(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlphaF(0.10);
        drop_area::paintFrame(painter, rect(), fill, palette().color(QPalette::Highlight));
    }
};

QWidget *sizeRow(const QString &title, int percent, qint64 size, qint64 total)
{
    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(new QLabel(title, row));
    line->addStretch(1);
    line->addWidget(secondaryLabel(QString::number(percent) + QLatin1Char('%'), row, false));
    layout->addLayout(line);
    auto *bar = new QProgressBar(row);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    // Bars take ints: the shares are scaled to a thousandth.
    const double whole = total > 1 ? double(total) : 1.0;
    bar->setRange(0, 1000);
    bar->setValue(int(double(size) / whole * 1000.0));
    layout->addWidget(bar);
    return row;
}

QWidget *largestFileRow(const AppBundleFileSize &file)
{
    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(3);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(new QLabel(file.relativePath.section(QLatin1Char('/'), -1), row));
    line->addStretch(1);
    line->addWidget(secondaryLabel(formattedByteCount(file.sizeInBytes), row, false));
    layout->addLayout(line);
    auto *path = secondaryLabel(file.relativePath, row);
    path->setFont(scaled(row->font(), 0.85));
    layout->addWidget(path);
    return row;
}

QWidget *dependencyTable(const QList<AppMachODependency> &dependencies)
{
    auto *header = new QWidget;
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(12);
    headerLayout->addWidget(new QLabel(QStringLiteral("Library")), 1);
    for (const QString &title : {QStringLiteral("Link"), QStringLiteral("Location")}) {
        auto *label = new QLabel(title);
        label->setFixedWidth(88);
        label->setAlignment(Qt::AlignCenter);
        headerLayout->addWidget(label);
    }
    QList<FormSectionTableRow *> rows;
    for (const AppMachODependency &dependency : dependencies) {
        auto *content = new QWidget;
        auto *layout = new QHBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        auto *names = new QVBoxLayout;
        names->setSpacing(2);
        auto *name = new QLabel(machODependencyName(dependency.path), content);
        name->setFont(scaled(content->font(), 1.0, QFont::Medium));
        name->setTextInteractionFlags(Qt::TextSelectableByMouse);
        names->addWidget(name);
        auto *path = secondaryLabel(dependency.path, content);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSizeF(content->font().pointSizeF() * 0.85);
        path->setFont(mono);
        names->addWidget(path);
        layout->addLayout(names, 1);
        for (const QString &text : {AppMachODependency::rawValue(dependency.kind_),
                                    AppMachODependency::rawValue(dependency.location_)}) {
            auto *label = secondaryLabel(text, content);
            label->setFixedWidth(88);
            label->setAlignment(Qt::AlignCenter);
            layout->addWidget(label);
        }
        rows.append(new FormSectionTableRow(rows.size() % 2 == 0, content));
    }
    return new FormSectionTable(header, rows);
}

QWidget *packagedDependencyGroup(const AppPackagedDependency &library)
{
    QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Type"), AppPackagedDependency::rawValue(library.type)},
        {QStringLiteral("Path"), library.relativePath}};
    if (library.targetName)
        rows.append({QStringLiteral("Target"), *library.targetName});
    if (library.bundleIdentifier)
        rows.append({QStringLiteral("Bundle Identifier"), *library.bundleIdentifier});
    if (library.version)
        rows.append({QStringLiteral("Version"), *library.version});
    rows.append({QStringLiteral("Size"), formattedByteCount(library.sizeInBytes)});
    QList<FormSectionTableRow *> tableRows;
    for (const auto &[label, value] : rows)
        tableRows.append(new FormSectionTableRow(tableRows.size() % 2 == 0, detailRow(label, value)));
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(18, 0, 0, 0);
    bodyLayout->addWidget(new FormSectionTable(tableRows));
    return disclosureGroup(library.displayName, formattedByteCount(library.sizeInBytes), body);
}

QWidget *machOBinaryGroup(const AppMachOBinary &binary)
{
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(18, 0, 0, 0);
    bodyLayout->setSpacing(6);
    bodyLayout->addWidget(new FormSectionTable({new FormSectionTableRow(true, detailRow(QStringLiteral("Path"),
                                                                                         binary.relativePath))}));
    if (binary.dependencies.isEmpty())
        bodyLayout->addWidget(secondaryLabel(QStringLiteral("No dynamic library dependencies were declared."), body));
    else
        bodyLayout->addWidget(dependencyTable(binary.dependencies));
    const qsizetype count = binary.dependencies.size();
    return disclosureGroup(binary.displayName,
                           count == 1 ? QStringLiteral("1 library") : QString::number(count) + QStringLiteral(" libraries"),
                           body);
}

QColor signingStatusColor(AppCodeSigningInspection::Status status, const QPalette &palette)
{
    using Status = AppCodeSigningInspection::Status;
    const bool dark = SystemColors::isDark(palette);
    switch (status) {
    case Status::valid: return dark ? QColor(48, 209, 88) : QColor(36, 138, 61);
    case Status::unsigned_: return dark ? QColor(255, 159, 10) : QColor(201, 52, 0);
    case Status::invalid: return errorColor(palette);
    case Status::unavailable: break;
    }
    return SystemColors::secondaryLabel(palette);
}

void addCodeSigningRows(Section *section, const AppCodeSigningInspection &signing)
{
    const QList<InspectorValue> rows = codeSigningSection(signing);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        QLabel *value = section->addValue(rows[index].label, rows[index].value);
        if (index == 0) {
            // The status: its title in semibold, in its colour.
            value->setObjectName(QStringLiteral("signingStatus"));
            value->setFont(scaled(value->font(), 1.0, QFont::DemiBold));
            const auto status = signing.status_;
            ViewExtensions::setTextColor(value, [status](const QPalette &palette) {
                return signingStatusColor(status, palette);
            });
        }
    }
    section->finish();
}

// One entitlement: its key on the left, its value in the secondary colour on the right.
QWidget *entitlementRow(const AppEntitlement &entitlement)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *key = ViewExtensions::plainLabel(entitlement.key, row);
    key->setWordWrap(true);
    key->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(key, 1, Qt::AlignTop);
    auto *value = secondaryLabel(entitlement.value, row);
    value->setTextFormat(Qt::PlainText);
    value->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
    layout->addWidget(value, 1);
    return row;
}

} // namespace

AppBundleInspectorView::AppBundleInspectorView(QWidget *parent)
    : QWidget(parent), m_model(new AppBundleInspectorModel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(16, 16));
    auto *spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    m_openButton = new QToolButton(toolbar);
    m_openButton->setText(QStringLiteral("Open"));
    m_openButton->setToolTip(QStringLiteral("Choose a macOS app to inspect."));
    m_openButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_openButton->setPopupMode(QToolButton::InstantPopup);
    PaletteIcons::follow(m_openButton, QStringLiteral("icons8-folder"), QPalette::WindowText);
    m_openMenu = new QMenu(m_openButton);
    m_openButton->setMenu(m_openMenu);
    toolbar->addWidget(m_openButton);
    layout->addWidget(toolbar);
    // The File menu's Open (Ctrl+O) reaches "Open App…" while this tool is in front.
    FrontToolCommands::shared().claim(this, ToolCommand::openFile, [this] {
        if (!m_model->isInspecting())
            chooseApplication();
    });

    m_stack = new QStackedWidget(this);
    m_dropArea = new DropAreaView(QStringLiteral("shippingbox"), QStringLiteral("Drop a macOS app here"),
                                  std::nullopt, QStringLiteral("Choose App"), m_stack);
    connect(m_dropArea, &DropAreaView::actionTriggered, this, &AppBundleInspectorView::chooseApplication);
    m_stack->addWidget(m_dropArea);
    m_loading = new CenteredLoadingView(QStringLiteral("Inspecting application\u2026"), nullptr, m_stack);
    m_stack->addWidget(m_loading);
    auto *choose = new QPushButton(QStringLiteral("Choose App"));
    connect(choose, &QPushButton::clicked, this, &AppBundleInspectorView::chooseApplication);
    m_message = new CenteredMessageView(QString(), QStringLiteral("exclamationmark.triangle"), std::nullopt,
                                        std::nullopt, choose, m_stack);
    m_stack->addWidget(m_message);
    m_resultScroll = new QScrollArea(m_stack);
    m_resultScroll->setWidgetResizable(true);
    m_resultScroll->setFrameShape(QFrame::NoFrame);
    m_stack->addWidget(m_resultScroll);
    layout->addWidget(m_stack, 1);
    ViewExtensions::useContentBackground(this);
    auto *dropTarget = new DropTarget(this, m_dropArea, nullptr,
                                      [this](const QMimeData *data) { return handleDrop(data); });
    // Over a report or an error the whole screen shows the drop highlight.
    m_dropHighlight = new DropHighlight(this);
    dropTarget->hoverChanged = [this](bool hovering) {
        const bool shown = hovering && (page() == QLatin1String("result") || page() == QLatin1String("message"));
        m_dropHighlight->setGeometry(rect());
        m_dropHighlight->setVisible(shown);
        if (shown)
            m_dropHighlight->raise();
    };

    chooseApplicationPath = [this] {
        QFileDialog dialog(window());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setNameFilter(QStringLiteral("Applications (*.app)"));
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Inspect"));
        dialog.setWindowModality(Qt::WindowModal);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
    connect(m_model, &AppBundleInspectorModel::stateChanged, this, &AppBundleInspectorView::refresh);
    rebuildMenu();
    refresh();
}

QString AppBundleInspectorView::page() const
{
    QWidget *current = m_stack->currentWidget();
    if (current == m_dropArea)
        return QStringLiteral("drop");
    if (current == m_loading)
        return QStringLiteral("loading");
    if (current == m_message)
        return QStringLiteral("message");
    return QStringLiteral("result");
}

QStringList AppBundleInspectorView::sectionTitles() const
{
    return m_sectionTitles;
}

void AppBundleInspectorView::refresh()
{
    m_openButton->setEnabled(!m_model->isInspecting());
    if (m_model->isInspecting()) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (const auto &message = m_model->errorMessage()) {
        m_message->titleLabel()->setText(*message);
        m_stack->setCurrentWidget(m_message);
        return;
    }
    const auto &result = m_model->result();
    if (!result) {
        m_stack->setCurrentWidget(m_dropArea);
        return;
    }
    // Each new report is recorded, also a repeated one: the model clears its result meanwhile.
    m_recentApps = RecentURLStore::forList(RecentList::AppBundleInspector)
                       .record(result->appPath, m_pendingBookmarkData, m_pendingRecentAppID);
    m_pendingRecentAppID.reset();
    m_pendingBookmarkData.reset();
    rebuildMenu();
    showResult(*result);
    m_stack->setCurrentWidget(m_resultScroll);
}

void AppBundleInspectorView::showResult(const AppBundleInspectionResult &result)
{
    m_sectionTitles.clear();
    auto *page = new QWidget;
    auto *outer = new QHBoxLayout(page);
    outer->setContentsMargins(20, 20, 20, 24);
    auto *column = new QWidget(page);
    column->setMaximumWidth(760);
    outer->addStretch(0);
    outer->addWidget(column, 1);
    outer->addStretch(0);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 4);
    header->setSpacing(16);
    const QImage &artwork = m_model->artwork();
    QLabel *icon = nullptr;
    if (artwork.isNull()) {
        icon = new PaletteIconLabel(QStringLiteral("shippingbox"), 64, column);
    } else {
        icon = new QLabel(column);
        icon->setObjectName(QStringLiteral("bundleIcon"));
        QPixmap pixmap = QPixmap::fromImage(artwork.scaled(QSize(72, 72) * devicePixelRatioF(), Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        icon->setPixmap(pixmap);
    }
    icon->setFixedSize(72, 72);
    icon->setAlignment(Qt::AlignCenter);
    header->addWidget(icon);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    auto *name = new QLabel(result.displayName, column);
    name->setFont(scaled(font(), 1.55, QFont::DemiBold));
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(name);
    if (const auto version = result.versionSummary())
        names->addWidget(secondaryLabel(*version, column));
    auto *path = secondaryLabel(result.appPath, column);
    path->setFont(scaled(font(), 0.85));
    names->addWidget(path);
    header->addLayout(names, 1);
    layout->addLayout(header);

    const auto section = [&](const QString &title) {
        auto *created = new Section(title, column);
        m_sectionTitles.append(title);
        layout->addWidget(created);
        return created;
    };
    Section *overview = section(QStringLiteral("Overview"));
    overview->addValue(QStringLiteral("Size"), formattedByteCount(result.bundleSizeInBytes));
    overview->addOptionalValue(QStringLiteral("Bundle Identifier"), result.bundleIdentifier);
    overview->addOptionalValue(QStringLiteral("Version"), result.shortVersion);
    overview->addOptionalValue(QStringLiteral("Build"), result.buildVersion);
    overview->addOptionalValue(QStringLiteral("Minimum macOS"), result.minimumMacOSVersion);
    overview->addOptionalValue(QStringLiteral("Package Type"), result.packageType);
    overview->addOptionalValue(QStringLiteral("Category"), result.category);
    overview->addOptionalValue(QStringLiteral("Copyright"), result.copyright);
    overview->finish();
    Section *signing = section(QStringLiteral("Code Signing"));
    addCodeSigningRows(signing, result.codeSigning);
    AppPrivacySections::privacyAndPermissionsSections(result.privacy, section);

    Section *sizes = section(QStringLiteral("Bundle Size Breakdown"));
    const QList<int> percentages = bundleSizePercentages(result.sizeBreakdown.categories, result.bundleSizeInBytes);
    for (qsizetype index = 0; index < result.sizeBreakdown.categories.size(); ++index) {
        const auto &category = result.sizeBreakdown.categories[index];
        sizes->add(sizeRow(AppBundleSizeCategory::rawValue(category.kind_), percentages.value(index),
                           category.sizeInBytes, result.bundleSizeInBytes));
    }
    Section *largest = section(QStringLiteral("Largest Files"));
    for (const AppBundleFileSize &file : result.sizeBreakdown.largestFiles)
        largest->add(largestFileRow(file));

    Section *packaged = section(countedSectionTitle(QStringLiteral("Libraries & Bundles"),
                                                    result.packagedDependencies.size()));
    if (result.packagedDependencies.isEmpty())
        packaged->add(secondaryLabel(QStringLiteral("No frameworks or resource bundles were found."), column));
    for (const AppPackagedDependency &library : result.packagedDependencies)
        packaged->add(packagedDependencyGroup(library));
    if (result.packagedDependenciesTruncated)
        packaged->add(truncationNotice(QStringLiteral("Only the first %1 libraries and bundles are shown.")
                                              .arg(QLocale(QLocale::English).toString(AppBundleInspectorService::packagedDependencyLimit)),
                                          column));
    AppPrivacySections::embeddedComponentsSection(result, section);

    if (result.developmentLocalization || !result.localizations.isEmpty()) {
        Section *localization = section(QStringLiteral("Localization"));
        localization->addOptionalValue(QStringLiteral("Development Language"), result.developmentLocalization);
        if (!result.localizations.isEmpty())
            localization->addValue(QStringLiteral("Available Languages"), result.localizations.join(QStringLiteral(", ")));
        localization->finish();
    }
    AppPrivacySections::privacyManifestsSection(result.privacy, section);
    Section *executable = section(QStringLiteral("Executable"));
    executable->addOptionalValue(QStringLiteral("Name"), result.executableName);
    executable->addOptionalValue(QStringLiteral("Path"), result.executableRelativePath);
    executable->addValue(QStringLiteral("Architecture Type"), result.architectureKind());
    executable->addValue(QStringLiteral("Architectures"), result.architectures.isEmpty()
                                                              ? QStringLiteral("Unknown")
                                                              : result.architectures.join(QStringLiteral(", ")));
    executable->finish();
    if (result.sdkName || result.platformVersion || result.xcodeBuild) {
        Section *build = section(QStringLiteral("Build Information"));
        build->addOptionalValue(QStringLiteral("SDK"), result.sdkName);
        build->addOptionalValue(QStringLiteral("Platform Version"), result.platformVersion);
        build->addOptionalValue(QStringLiteral("Xcode Build"), result.xcodeBuild);
        build->finish();
    }
    if (!result.codeSigning.entitlements.isEmpty()) {
        Section *entitlements = section(QStringLiteral("Entitlements"));
        QList<FormSectionTableRow *> rows;
        for (const AppEntitlement &entitlement : result.codeSigning.entitlements)
            rows.append(new FormSectionTableRow(rows.size() % 2 == 0, entitlementRow(entitlement)));
        entitlements->add(new FormSectionTable(rows));
    }
    Section *machO = section(countedSectionTitle(QStringLiteral("Mach-O Dependencies"), result.machOBinaries.size()));
    if (result.machOBinaries.isEmpty())
        machO->add(secondaryLabel(QStringLiteral("No Mach-O executables were found."), column));
    for (const AppMachOBinary &binary : result.machOBinaries)
        machO->add(machOBinaryGroup(binary));
    if (result.machOBinariesTruncated)
        machO->add(truncationNotice(QStringLiteral("Only the first %1 Mach-O binaries are shown.")
                                           .arg(AppBundleInspectorService::machOBinaryLimit),
                                       column));
    layout->addStretch(1);
    m_resultScroll->setWidget(page);
}

void AppBundleInspectorView::rebuildMenu()
{
    RecentFilesMenu::fill(
        m_openMenu, m_recentApps,
        {QStringLiteral("Open App\u2026"), QStringLiteral("Recent Apps"), QStringLiteral("Clear Recent Apps")},
        [this] { chooseApplication(); }, [this](const RecentURLItem &item) { openRecentApp(item); },
        [this] {
            RecentURLStore::forList(RecentList::AppBundleInspector).clear();
            m_recentApps.clear();
            rebuildMenu();
        });
}

void AppBundleInspectorView::chooseApplication()
{
    const QString path = chooseApplicationPath ? chooseApplicationPath() : QString();
    if (!path.isEmpty())
        inspectApplication(path);
}

void AppBundleInspectorView::inspectApplication(const QString &path, const std::optional<QByteArray> &bookmark,
                                                const std::optional<QUuid> &replacing)
{
    m_pendingRecentAppID = replacing;
    m_pendingBookmarkData = bookmark ? bookmark : RecentURLStore::makeBookmark(path);
    m_model->inspect(path);
}

void AppBundleInspectorView::openRecentApp(const RecentURLItem &item)
{
    const RecentURLStore store = RecentURLStore::forList(RecentList::AppBundleInspector);
    if (const auto path = store.resolve(item)) {
        inspectApplication(*path, item.bookmarkData, item.id);
        return;
    }
    m_recentApps = store.remove(item.id);
    rebuildMenu();
    chooseApplication();
}

bool AppBundleInspectorView::handleDrop(const QMimeData *data)
{
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    if (urls.isEmpty())
        return false;
    if (urls.first().isLocalFile())
        inspectApplication(urls.first().toLocalFile());
    return true;
}

void AppBundleInspectorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        m_recentApps = RecentURLStore::forList(RecentList::AppBundleInspector).load();
        rebuildMenu();
    }
}

void AppBundleInspectorView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_model->cancel();
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::appBundleInspector,
                            [](const ToolViewArguments &, QWidget *parent) -> QWidget * {
                                return new AppBundleInspectorView(parent);
                            })
