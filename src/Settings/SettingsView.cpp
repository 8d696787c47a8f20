#include "Settings/SettingsView.h"

#include "Extensions/ViewExtensions.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Settings/FontPanelCoordinator.h"
#include "Settings/SettingsManager.h"
#include "Theme/AppAppearance.h"
#include "Theme/ThemeManager.h"

#include <QButtonGroup>
#include <QEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kAppearanceKey = QLatin1String(AppearanceModes::kDefaultsKey);
const QString kLightThemeKey = QStringLiteral("lightThemeName");
const QString kDarkThemeKey = QStringLiteral("darkThemeName");
constexpr double kMinimumStepperSize = 8;
constexpr double kMaximumStepperSize = 32;
constexpr int kSectionSpacing = 16;

std::function<QIcon(const QString &)> &symbolIconProvider()
{
    static std::function<QIcon(const QString &)> provider;
    return provider;
}

QIcon symbolIcon(const QString &name)
{
    return symbolIconProvider() ? symbolIconProvider()(name) : QIcon();
}

QString segmentTitle(AppearanceMode mode)
{
    QString title = AppearanceModes::rawValue(mode);
    title[0] = title.at(0).toUpper();
    return title;
}

QCheckBox *makeSwitch(const QString &title, const QString &tooltip, QWidget *parent)
{
    auto *box = new QCheckBox(title, parent);
    box->setToolTip(tooltip);
    return box;
}

// The stored size as a whole number, the fraction dropped.
QString wholeSize(double size)
{
    if (!std::isfinite(size) || std::fabs(size) > 1e15)
        return SettingsManager::formatNumber(size);
    return QString::number(static_cast<qint64>(std::trunc(size)));
}

} // namespace

// General tab.

GeneralSettingsView::GeneralSettingsView(SettingsManager &settings, UserDefaults &defaults,
                                         AppAppearance &appearance, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_defaults(defaults), m_appearance(appearance)
{
    auto *layout = new QVBoxLayout(this);

    auto *appearanceSection = new QGroupBox(QStringLiteral("Appearance"), this);
    auto *appearanceLayout = new QHBoxLayout(appearanceSection);
    auto *segments = new QWidget(appearanceSection);
    segments->setAccessibleName(QStringLiteral("Appearance:"));
    segments->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *segmentLayout = new QHBoxLayout(segments);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(0);
    m_segments = new QButtonGroup(this);
    for (const AppearanceMode mode : AppearanceModes::allCases()) {
        auto *segment = new QToolButton(segments);
        segment->setText(segmentTitle(mode));
        segment->setCheckable(true);
        segment->setAutoRaise(false);
        m_segments->addButton(segment, static_cast<int>(mode));
        segmentLayout->addWidget(segment);
    }
    m_segmentsBox = segments;
    styleSegments();
    appearanceLayout->addWidget(segments);
    appearanceLayout->addStretch();
    layout->addWidget(appearanceSection);
    layout->addSpacing(kSectionSpacing);

    auto *interfaceSection = new QGroupBox(QStringLiteral("Interface"), this);
    auto *interfaceLayout = new QVBoxLayout(interfaceSection);
    m_metrics = makeSwitch(QStringLiteral("Show performance metrics in sidebar"),
                           QStringLiteral("Display CPU and memory usage at the bottom of the sidebar"),
                           interfaceSection);
    interfaceLayout->addWidget(m_metrics);
    layout->addWidget(interfaceSection);
    layout->addStretch();

    showStoredAppearance();
    m_metrics->setChecked(m_settings.showMetrics());

    connect(m_segments, &QButtonGroup::idClicked, this, [this](int id) {
        chooseAppearance(AppearanceModes::rawValue(static_cast<AppearanceMode>(id)));
    });
    connect(m_metrics, &QCheckBox::clicked, this, [this](bool on) { m_settings.setShowMetrics(on); });
    connect(&m_settings, &SettingsManager::showMetricsChanged, this, [this] {
        const QSignalBlocker quiet(m_metrics);
        m_metrics->setChecked(m_settings.showMetrics());
    });
}

QToolButton *GeneralSettingsView::appearanceSegment(AppearanceMode mode) const
{
    return static_cast<QToolButton *>(m_segments->button(static_cast<int>(mode)));
}

void GeneralSettingsView::showStoredAppearance()
{
    const QString stored = m_defaults.string(kAppearanceKey).value_or(QStringLiteral("system"));
    const auto mode = AppearanceModes::fromRawValue(stored);
    // A stored text that is no choice selects no segment.
    m_segments->setExclusive(false);
    for (QAbstractButton *button : m_segments->buttons())
        button->setChecked(mode && m_segments->id(button) == static_cast<int>(*mode));
    m_segments->setExclusive(true);
}

void GeneralSettingsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        styleSegments();
}

// The chosen segment is filled with the selection colour: the style's pressed look is too faint
// to tell in a dark palette. Colours are written out, so each palette change restyles.
void GeneralSettingsView::styleSegments()
{
    if (!m_segmentsBox)
        return;
    const QPalette colours = palette();
    const QString sheet
        = QStringLiteral("QToolButton { padding: 3px 12px; border: 1px solid %1; background: %2;"
                         " color: %3; }"
                         "QToolButton:checked { background: %4; color: %5; border-color: %4; }")
              .arg(colours.color(QPalette::Mid).name(), colours.color(QPalette::Button).name(),
                   colours.color(QPalette::ButtonText).name(),
                   colours.color(QPalette::Highlight).name(),
                   colours.color(QPalette::HighlightedText).name());
    if (m_segmentsBox->styleSheet() != sheet)
        m_segmentsBox->setStyleSheet(sheet);
}

void GeneralSettingsView::chooseAppearance(const QString &rawValue)
{
    const QString stored = m_defaults.string(kAppearanceKey).value_or(QStringLiteral("system"));
    if (rawValue == stored) {
        showStoredAppearance();
        return;
    }
    m_defaults.setString(kAppearanceKey, rawValue);
    showStoredAppearance();
    if (const auto mode = AppearanceModes::fromRawValue(rawValue))
        applyAppearance(*mode);
}

void GeneralSettingsView::applyAppearance(AppearanceMode mode)
{
    m_appearance.apply(mode);
    NotificationCenter::defaultCenter().post(QStringLiteral("appAppearanceChanged"));
}

// Editor tab.

EditorSettingsView::EditorSettingsView(ThemeManager &themes, SettingsManager &settings,
                                       UserDefaults &defaults, QWidget *parent)
    : QWidget(parent), m_themes(themes), m_settings(settings), m_defaults(defaults)
{
    m_fontPanel = new FontPanelCoordinator(this);
    auto *layout = new QVBoxLayout(this);

    auto *themesSection = new QGroupBox(QStringLiteral("Color Themes"), this);
    auto *themesLayout = new QFormLayout(themesSection);
    m_lightPicker = new QComboBox(themesSection);
    m_darkPicker = new QComboBox(themesSection);
    for (QComboBox *picker : {m_lightPicker, m_darkPicker}) {
        picker->setMaximumWidth(300);
        picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    themesLayout->addRow(QStringLiteral("Light Appearance Theme:"), m_lightPicker);
    themesLayout->addRow(QStringLiteral("Dark Appearance Theme:"), m_darkPicker);
    m_lightBackground = makeSwitch(
        QStringLiteral("Use theme background in light mode"),
        QStringLiteral("When enabled, uses the background color from the selected light theme. When disabled, uses the default app background."),
        themesSection);
    m_darkBackground = makeSwitch(
        QStringLiteral("Use theme background in dark mode"),
        QStringLiteral("When enabled, uses the background color from the selected dark theme. When disabled, uses the default app background."),
        themesSection);
    themesLayout->addRow(m_lightBackground);
    themesLayout->addRow(m_darkBackground);
    layout->addWidget(themesSection);
    layout->addSpacing(kSectionSpacing);

    auto *fontSection = new QGroupBox(QStringLiteral("Font"), this);
    auto *fontLayout = new QFormLayout(fontSection);
    auto *typefaceRow = new QHBoxLayout;
    m_typeface = new QLabel(fontSection);
    ViewExtensions::setTextColor(
        m_typeface, [](const QPalette &palette) { return palette.color(QPalette::PlaceholderText); });
    m_changeFont = new QPushButton(QStringLiteral("Change"), fontSection);
    typefaceRow->addWidget(m_typeface);
    typefaceRow->addSpacing(8);
    typefaceRow->addWidget(m_changeFont);
    typefaceRow->addStretch();
    fontLayout->addRow(QStringLiteral("Typeface:"), typefaceRow);

    auto *sizeRow = new QHBoxLayout;
    m_size = new QLabel(fontSection);
    m_size->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *stepper = new QWidget(fontSection);
    stepper->setAccessibleName(QStringLiteral("Size"));
    auto *stepperLayout = new QVBoxLayout(stepper);
    stepperLayout->setContentsMargins(0, 0, 0, 0);
    stepperLayout->setSpacing(0);
    m_sizeUp = new QToolButton(stepper);
    m_sizeUp->setArrowType(Qt::UpArrow);
    m_sizeUp->setAccessibleName(QStringLiteral("Increment"));
    m_sizeDown = new QToolButton(stepper);
    m_sizeDown->setArrowType(Qt::DownArrow);
    m_sizeDown->setAccessibleName(QStringLiteral("Decrement"));
    for (QToolButton *button : {m_sizeUp, m_sizeDown}) {
        button->setFixedSize(18, 11);
        stepperLayout->addWidget(button);
    }
    sizeRow->addWidget(m_size);
    sizeRow->addSpacing(4);
    sizeRow->addWidget(stepper);
    sizeRow->addStretch();
    fontLayout->addRow(QStringLiteral("Size:"), sizeRow);
    m_resetFont = new QPushButton(QStringLiteral("Reset Font Settings"), fontSection);
    fontLayout->addRow(m_resetFont);
    layout->addWidget(fontSection);
    layout->addSpacing(kSectionSpacing);

    auto *behaviorSection = new QGroupBox(QStringLiteral("Behavior"), this);
    auto *behaviorLayout = new QVBoxLayout(behaviorSection);
    m_vim = makeSwitch(QStringLiteral("Enable Vim keybindings"),
                       QStringLiteral("Use Normal and Insert modes in the Markdown, HTML, and JSON source editors."),
                       behaviorSection);
    behaviorLayout->addWidget(m_vim);
    layout->addWidget(behaviorSection);
    layout->addStretch();

    showFont();
    connect(m_lightPicker, &QComboBox::activated, this,
            [this](int index) { chooseTheme(m_lightPicker->itemText(index), true); });
    connect(m_darkPicker, &QComboBox::activated, this,
            [this](int index) { chooseTheme(m_darkPicker->itemText(index), false); });
    connect(m_lightBackground, &QCheckBox::clicked, this, [this](bool on) { m_settings.setUseThemeBackgroundLight(on); });
    connect(m_darkBackground, &QCheckBox::clicked, this, [this](bool on) { m_settings.setUseThemeBackgroundDark(on); });
    connect(m_vim, &QCheckBox::clicked, this, [this](bool on) { m_settings.setVimKeybindingsEnabled(on); });
    connect(m_changeFont, &QPushButton::clicked, this, &EditorSettingsView::showFontPanel);
    connect(m_resetFont, &QPushButton::clicked, this, &EditorSettingsView::resetFont);
    connect(m_sizeUp, &QToolButton::clicked, this, [this] { stepSize(1); });
    connect(m_sizeDown, &QToolButton::clicked, this, [this] { stepSize(-1); });
    connect(&m_settings, &SettingsManager::settingsChanged, this, &EditorSettingsView::showFont);
}

void EditorSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadAvailableThemes();
}

void EditorSettingsView::showFont()
{
    m_typeface->setText(m_settings.editorFontFamily());
    const double size = m_settings.editorFontSize();
    m_size->setText(wholeSize(size));
    m_sizeUp->setEnabled(!(size >= kMaximumStepperSize));
    m_sizeDown->setEnabled(!(size <= kMinimumStepperSize));
    const QSignalBlocker quietLight(m_lightBackground);
    const QSignalBlocker quietDark(m_darkBackground);
    const QSignalBlocker quietVim(m_vim);
    m_lightBackground->setChecked(m_settings.useThemeBackgroundLight());
    m_darkBackground->setChecked(m_settings.useThemeBackgroundDark());
    m_vim->setChecked(m_settings.vimKeybindingsEnabled());
}

void EditorSettingsView::loadAvailableThemes()
{
    m_availableLightThemes = m_themes.lightThemes();
    m_availableDarkThemes = m_themes.darkThemes();
    const auto fill = [](QComboBox *picker, const QStringList &names, const QString &selected) {
        const QSignalBlocker quiet(picker);
        picker->clear();
        picker->addItems(names);
        picker->setCurrentIndex(static_cast<int>(names.indexOf(selected)));
    };
    fill(m_lightPicker, m_availableLightThemes,
         m_defaults.string(kLightThemeKey).value_or(QStringLiteral("Xcode Light")));
    fill(m_darkPicker, m_availableDarkThemes,
         m_defaults.string(kDarkThemeKey).value_or(QStringLiteral("Xcode Dark")));
}

void EditorSettingsView::chooseTheme(const QString &name, bool light)
{
    const QString &key = light ? kLightThemeKey : kDarkThemeKey;
    const QString stored = m_defaults.string(key).value_or(light ? QStringLiteral("Xcode Light")
                                                                 : QStringLiteral("Xcode Dark"));
    if (name == stored)
        return;
    m_defaults.setString(key, name);
    applyTheme(name, light);
}

void EditorSettingsView::applyTheme(const QString &name, bool light)
{
    if (const auto theme = m_themes.theme(name))
        m_themes.setTheme(*theme, light ? ColorScheme::light : ColorScheme::dark);
}

void EditorSettingsView::stepSize(int direction)
{
    double size = m_settings.editorFontSize();
    if (!std::isfinite(size))
        size = SettingsManager::kDefaultFontSize;
    m_settings.setEditorFontSize(std::clamp(size + direction, kMinimumStepperSize, kMaximumStepperSize));
}

void EditorSettingsView::resetFont()
{
    m_settings.setEditorFontFamily(SettingsManager::defaultFontFamily());
    m_settings.setEditorFontSize(SettingsManager::kDefaultFontSize);
}

void EditorSettingsView::showFontPanel()
{
    // The editors' font, as the settings manager makes it, without its log lines.
    const double size = m_settings.editorFontSize() > 0 && std::isfinite(m_settings.editorFontSize())
                            ? m_settings.editorFontSize()
                            : SettingsManager::kDefaultFontSize;
    QFont font;
    if (QFontDatabase::hasFamily(m_settings.editorFontFamily())) {
        font = QFont(m_settings.editorFontFamily());
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setWeight(QFont::Normal);
    }
    font.setPointSizeF(size);
    m_fontPanel->setSettingsManager(&m_settings);
    m_fontPanel->showPanel(font);
}

// The window.

void SettingsView::setSymbolIconProvider(std::function<QIcon(const QString &)> provider)
{
    symbolIconProvider() = std::move(provider);
}

SettingsView::SettingsView(ThemeManager &themes, SettingsManager &settings, QWidget *parent)
    : SettingsView(themes, settings, UserDefaults::standard(), AppAppearance::shared(), parent)
{
}

SettingsView::SettingsView(ThemeManager &themes, SettingsManager &settings, UserDefaults &defaults,
                           AppAppearance &appearance, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Settings"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_general = new GeneralSettingsView(settings, defaults, appearance, m_tabs);
    m_editor = new EditorSettingsView(themes, settings, defaults, m_tabs);
    m_tabs->addTab(m_general, QStringLiteral("General"));
    m_tabs->addTab(m_editor, QStringLiteral("Editor"));
    applyTabIcons();
    layout->addWidget(m_tabs, 0, Qt::AlignHCenter);
    setMinimumWidth(600);
    m_tabs->setMinimumWidth(600 - layout->contentsMargins().left() - layout->contentsMargins().right());
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
}

SettingsView::~SettingsView() = default;

void SettingsView::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Drawn again in the new appearance's colour.
    if (event->type() == QEvent::PaletteChange)
        applyTabIcons();
}

void SettingsView::applyTabIcons()
{
    if (!m_tabs)
        return;
    m_tabs->setTabIcon(0, symbolIcon(QStringLiteral("gearshape")));
    m_tabs->setTabIcon(1, symbolIcon(QStringLiteral("doc.text")));
}
