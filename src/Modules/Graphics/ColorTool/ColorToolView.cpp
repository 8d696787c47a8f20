#include "Modules/Graphics/ColorTool/ColorToolView.h"

#include "Components/PaletteIcons.h"
#include "Components/ShellIcons.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/SystemColors.h"
#include "Modules/Graphics/ColorTools/ColorToolState.h"
#include "Modules/Graphics/ColorTools/ColorMatches.h"
#include "Modules/Graphics/ColorTools/ColorPickerManager.h"
#include "Modules/Graphics/ColorTools/ColorRamps.h"
#include "Modules/Graphics/ColorTools/ColorSwatchStrip.h"
#include "Modules/Graphics/ColorTools/DisclosureSection.h"
#include "Navigation/AppEnvironment.h"
#include "Modules/Graphics/ColorTools/ColorToolChrome.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/ColorSampler.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using ColorExtensions::RGB;
using Section = ColorInspectorViewModel::Section;
using Value = ColorInspectorViewModel::Value;

namespace {

constexpr Value kValues[] = {Value::hex, Value::hsl, Value::rgb, Value::normalized};
constexpr Section kSections[] = {Section::namedColors, Section::shades, Section::tones,
                                 Section::harmonies, Section::history};

// A filled rounded square in one colour; with a drag text it can be dragged out as that text.
class ColorWell final : public QWidget
{
public:
    ColorWell(int side, int radius, int stroke, QWidget *parent)
        : QWidget(parent), m_side(side), m_radius(radius), m_stroke(stroke)
    {
        setFixedSize(side + 2 * margin(), side + 2 * margin());
    }

    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }
    void setDragText(const QString &text) { m_dragText = text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(margin(), margin(), m_side, m_side);
        QPainterPath path;
        path.addRoundedRect(r, m_radius, m_radius);
        p.fillPath(path, m_color);
        if (m_stroke > 0) {
            QColor ring = m_color;
            ring.setAlphaF(0.3f);
            p.setPen(QPen(ring, m_stroke));
        } else {
            p.setPen(QPen(QColor(0, 0, 0, 26), 1));
        }
        p.drawPath(path);
    }
    void mousePressEvent(QMouseEvent *event) override { m_press = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragText.isEmpty() || !(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_press).manhattanLength()
                < QApplication::startDragDistance())
            return;
        auto *mime = new QMimeData;
        mime->setText(m_dragText);
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
    }

private:
    [[nodiscard]] int margin() const { return m_stroke > 0 ? 6 : 0; }

    int m_side;
    int m_radius;
    int m_stroke;
    QColor m_color;
    QString m_dragText;
    QPoint m_press;
};

QToolButton *makeCopyButton(const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(12, 12));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    PaletteIcons::follow(button, QStringLiteral("icons8-copy"), QPalette::PlaceholderText);
    return button;
}

} // namespace

ColorInspectorView::ColorInspectorView(const AppEnvironment *environment, QWidget *parent)
    : QWidget(parent),
      m_viewModel(new ColorInspectorViewModel(
          ColorInspectorState::shared(), environment ? environment->colorPickerManager : nullptr,
          UserDefaults::standard(), this, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QToolBar *toolbar = ColorToolChrome::trailingToolbar(this);
    QAction *pick = toolbar->addAction(QStringLiteral("Pick Color"), m_viewModel,
                                       &ColorInspectorViewModel::startPicking);
    pick->setToolTip(QStringLiteral("Pick a color from the screen."));
    PaletteIcons::follow(pick, QStringLiteral("eyedropper"), toolbar);
    layout->addWidget(toolbar);

    QScrollArea *scroll = nullptr;
    QWidget *page = ColorToolChrome::scrollPage(&scroll, this);
    layout->addWidget(scroll, 1);
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(21, 20, 20, 20);
    auto *column = new QWidget(page);
    column->setMaximumWidth(600);
    pageLayout->addWidget(column, 1, Qt::AlignTop | Qt::AlignHCenter);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(24);

    stack->addWidget(buildHeader(column));

    m_shades = new ColorSwatchStrip(column);
    m_tones = new ColorSwatchStrip(column);
    m_history = new ColorSwatchStrip(column);
    QWidget *contents[] = {buildClosestColors(column), m_shades, m_tones, buildHarmonies(column),
                           m_history};
    for (int i = 0; i < 5; ++i) {
        m_sections[i] = new DisclosureSection(ColorInspectorViewModel::sectionTitle(kSections[i]),
                                              contents[i], column);
        stack->addWidget(m_sections[i]);
        const Section section = kSections[i];
        connect(m_sections[i], &DisclosureSection::toggled, this,
                [this, section](bool open) { m_viewModel->setExpanded(section, open); });
    }
    stack->addStretch(1);

    for (ColorSwatchStrip *strip : {m_shades, m_tones, m_history})
        connect(strip, &ColorSwatchStrip::colorClicked, m_viewModel,
                &ColorInspectorViewModel::setColor);

    connect(m_viewModel, &ColorInspectorViewModel::colorChanged, this,
            &ColorInspectorView::refreshColor);
    connect(m_viewModel, &ColorInspectorViewModel::historyChanged, this,
            &ColorInspectorView::refreshHistory);
    connect(m_viewModel, &ColorInspectorViewModel::expansionChanged, this,
            &ColorInspectorView::refreshExpansion);
    NotificationCenter::defaultCenter().addObserver(
        Notifications::setPickedColor, this,
        [this](const NotificationCenter::Notification &notification) {
            m_viewModel->setPickedColor(notification.object);
        });

    refreshExpansion();
    refreshColor();
    refreshHistory();
    applyColors();
}

QWidget *ColorInspectorView::buildHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *well = new ColorWell(48, 8, 6, header);
    well->setAccessibleName(QStringLiteral("Current color"));
    m_well = well;
    row->addWidget(well, 0, Qt::AlignTop);

    m_details = new QWidget(header);
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 6, 0, 6);
    details->setSpacing(6);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(4);
    m_name = new QLabel(m_details);
    QFont title = m_name->font();
    title.setPointSizeF(title.pointSizeF() * 1.55);
    m_name->setFont(title);
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    nameRow->addWidget(m_name);
    auto *help = new QToolButton(m_details);
    help->setAutoRaise(true);
    help->setIconSize(QSize(12, 12));
    help->setAccessibleName(QStringLiteral("About the color name"));
    help->setToolTip(QStringLiteral("The nearest color of the named-color list."));
    PaletteIcons::follow(help, QStringLiteral("questionmark.circle"), QPalette::PlaceholderText);
    nameRow->addWidget(help);
    nameRow->addStretch(1);
    details->addLayout(nameRow);
    details->addStretch(1);
    auto *values = new QHBoxLayout;
    values->setSpacing(16);
    for (int i = 0; i < 4; ++i) {
        auto *pair = new QHBoxLayout;
        pair->setSpacing(4);
        m_values[i] = new QLabel(m_details);
        m_values[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        pair->addWidget(m_values[i]);
        m_copies[i] = makeCopyButton(ColorInspectorViewModel::copyTooltip(kValues[i]), m_details);
        const Value value = kValues[i];
        connect(m_copies[i], &QToolButton::clicked, this, [this, value] { m_viewModel->copy(value); });
        pair->addWidget(m_copies[i]);
        values->addLayout(pair);
    }
    values->addStretch(1);
    details->addLayout(values);
    row->addWidget(m_details, 1);
    return header;
}

QWidget *ColorInspectorView::buildClosestColors(QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (const QString &label :
         {QStringLiteral("Web"), QStringLiteral("Tailwind"), QStringLiteral("Material")}) {
        auto *group = new QHBoxLayout;
        group->setSpacing(6);
        group->addWidget(new QLabel(label, line));
        auto *swatch = new ColorWell(14, 4, 0, line);
        group->addWidget(swatch);
        m_matchSwatches.append(swatch);
        auto *text = new QLabel(line);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        group->addWidget(text);
        m_matchTexts.append(text);
        auto *copy = makeCopyButton(QStringLiteral("Copy ") + label, line);
        connect(copy, &QToolButton::clicked, this,
                [this, text] { m_viewModel->copyText(text->text()); });
        m_matchCopies.append(copy);
        group->addWidget(copy);
        row->addLayout(group);
    }
    row->addStretch(1);
    return line;
}

QWidget *ColorInspectorView::buildHarmonies(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(16);
    const auto schemes = ColorRamps::harmonies(m_viewModel->color());
    QHBoxLayout *row = nullptr;
    for (size_t i = 0; i < schemes.size(); ++i) {
        if (i == 0 || i == 4) {
            row = new QHBoxLayout;
            row->setSpacing(12);
            rows->addLayout(row);
        }
        auto *scheme = new QVBoxLayout;
        scheme->setSpacing(4);
        auto *strip = new ColorSwatchStrip(box);
        connect(strip, &ColorSwatchStrip::colorClicked, m_viewModel,
                &ColorInspectorViewModel::setColor);
        m_harmonies.append(strip);
        scheme->addWidget(strip, 0, Qt::AlignHCenter);
        auto *caption = new QLabel(schemes[i].caption, box);
        m_captions.append(caption);
        scheme->addWidget(caption, 0, Qt::AlignHCenter);
        row->addLayout(scheme);
        if (i == 3 || i == 5)
            row->addStretch(1);
    }
    return box;
}

QLabel *ColorInspectorView::valueLabel(Value value) const
{
    return m_values[int(value)];
}

QToolButton *ColorInspectorView::copyButton(Value value) const
{
    return m_copies[int(value)];
}

DisclosureSection *ColorInspectorView::section(Section section) const
{
    return m_sections[int(section)];
}

void ColorInspectorView::refreshColor()
{
    const RGB color = m_viewModel->color();
    auto *well = static_cast<ColorWell *>(m_well);
    well->setColor(ColorExtensions::toColor(color));
    well->setDragText(m_viewModel->valueText(Value::hex));
    const std::optional<QString> &name = m_viewModel->colorName();
    m_details->setVisible(name && !name->isEmpty());
    m_name->setText(name.value_or(QString()));
    for (int i = 0; i < 4; ++i)
        m_values[i]->setText(m_viewModel->valueText(kValues[i]));

    const ColorMatches::Match matches[] = {ColorMatches::closestWebSafeColor(color),
                                           ColorMatches::closestTailwindColor(color),
                                           ColorMatches::closestMaterialColor(color)};
    for (int i = 0; i < 3; ++i) {
        m_matchTexts[i]->setText(matches[i].text);
        static_cast<ColorWell *>(m_matchSwatches[i])->setColor(ColorExtensions::toColor(matches[i].color));
    }
    m_shades->setBaseColor(color);
    m_shades->setColors(ColorRamps::shades(color));
    m_tones->setBaseColor(color);
    m_tones->setColors(ColorRamps::tones(color));
    const auto schemes = ColorRamps::harmonies(color);
    for (qsizetype i = 0; i < m_harmonies.size(); ++i) {
        m_harmonies[i]->setBaseColor(color);
        m_harmonies[i]->setColors(schemes[size_t(i)].colors);
    }
    m_history->setBaseColor(color);
}

void ColorInspectorView::refreshHistory()
{
    const QList<RGB> history = m_viewModel->colorHistory();
    m_history->setColors(std::vector<RGB>(history.begin(), history.end()));
    m_sections[int(Section::history)]->setVisible(!history.isEmpty());
}

void ColorInspectorView::refreshExpansion()
{
    for (int i = 0; i < 5; ++i)
        m_sections[i]->setExpanded(m_viewModel->isExpanded(kSections[i]));
}

void ColorInspectorView::applyColors()
{
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, SystemColors::secondaryLabel(palette()));
    for (QLabel *caption : m_captions)
        caption->setPalette(secondary);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    for (QLabel *caption : m_captions)
        caption->setFont(small);
}

void ColorInspectorView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_captions.isEmpty())
        applyColors();
}

void ColorInspectorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_viewModel->screenDidAppear();
}

void ColorInspectorView::copyToClipboard(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

void ColorInspectorView::showColorSampler(std::function<void(std::optional<QColor>)> done)
{
    ColorSampler::show(std::move(done));
}

void ColorInspectorView::activateWindow()
{
    if (QWidget *w = window()) {
        w->raise();
        w->activateWindow();
    }
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::colorInspector,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                // The palette panel starts on the first palette each time the
                                // inspector is chosen; the store itself is one for the whole
                                // application, so nothing needs reloading.
                                ColorInspectorState::shared().setSelectedPaletteId({});
                                return new ColorInspectorView(arguments.environment, parent);
                            })
