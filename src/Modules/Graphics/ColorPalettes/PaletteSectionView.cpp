#include "Modules/Graphics/ColorPalettes/PaletteSectionView.h"

#include "Components/AdaptiveGridLayout.h"
#include "Components/PaletteIcons.h"
#include "Components/ViewKit/TextInputSheet.h"
#include "Extensions/SystemColors.h"
#include "Modules/Graphics/ColorPalettes/ColorPalettesView.h"
#include "Modules/Graphics/TailwindColors/TailwindColorTable.h"
#include "Platform/ColorSampler.h"

#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using FileFormat = ColorPalettesViewModel::FileFormat;
using CodeExport = ColorPalettesViewModel::CodeExport;

namespace {

constexpr int kTile = 70;

// The application's one colour panel. Whoever opens it last receives its colour.
QColorDialog &sharedColorPanel()
{
    static QPointer<QColorDialog> panel;
    if (!panel) {
        panel = new QColorDialog;
        panel->setAttribute(Qt::WA_DeleteOnClose, false);
        panel->setOption(QColorDialog::ShowAlphaChannel, false);
        panel->setWindowTitle(QStringLiteral("Colors"));
    }
    return *panel;
}

void openColorPanel(const QColor &start, std::function<void(const QColor &)> onColor)
{
    QColorDialog &panel = sharedColorPanel();
    // An earlier receiver gets none of the following changes.
    QObject::disconnect(&panel, &QColorDialog::colorSelected, nullptr, nullptr);
    if (start.isValid())
        panel.setCurrentColor(start);
    QObject::connect(&panel, &QColorDialog::colorSelected, &panel, std::move(onColor));
    panel.show();
    panel.raise();
    panel.activateWindow();
}

// The dashed "Add" tile at the end of a palette's colours.
class AddColorButton final : public QWidget
{
public:
    AddColorButton(std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_onTap(std::move(onTap))
    {
        setFixedWidth(kTile);
        setFixedHeight(kTile + 4 + fontMetrics().height());
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Pick a color to add"));
        setAccessibleName(QStringLiteral("Add"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor secondary = SystemColors::secondaryLabel(palette());
        QPainterPath path;
        path.addRoundedRect(QRectF(0.5, 0.5, kTile - 1, kTile - 1), 8, 8);
        QColor fill = secondary;
        fill.setAlphaF(0.1f);
        p.fillPath(path, fill);
        QColor dash = secondary;
        dash.setAlphaF(0.3f);
        QPen pen(dash, 1);
        pen.setDashPattern({4, 4});
        p.setPen(pen);
        p.drawPath(path);
        p.setPen(QPen(secondary, 1.5));
        const QPointF c(kTile / 2.0, kTile / 2.0);
        p.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
        p.drawLine(c + QPointF(0, -6), c + QPointF(0, 6));
        QFont caption = font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        p.setFont(caption);
        p.setPen(secondary);
        p.drawText(QRect(0, kTile + 4, kTile, height() - kTile - 4), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("Add"));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

TextInputSheet *nameSheet(const QString &title, const QString &message, const QString &initial,
                          std::function<void(const QString &)> onConfirm, QWidget *parent,
                          QWidget *icon = nullptr)
{
    TextInputSheet::Options options;
    options.title = title;
    options.message = message;
    options.placeholder = QStringLiteral("Name");
    options.confirmLabel = QStringLiteral("Save");
    options.cancelLabel = QStringLiteral("Cancel");
    options.showsAppIcon = true;
    options.iconView = icon;
    options.initialText = initial;
    options.onConfirm = std::move(onConfirm);
    auto *sheet = new TextInputSheet(std::move(options), parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

} // namespace

ColorSwatchTile::ColorSwatchTile(const PaletteColor &color, qsizetype index,
                                 PaletteSectionView *section, ColorPalettesViewModel *model,
                                 QWidget *parent)
    : QWidget(parent), m_color(color), m_index(index), m_section(section), m_model(model)
{
    setFixedWidth(kTile);
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.8);
    setFont(caption);
    setFixedHeight(kTile + 8 + fontMetrics().height());
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click to copy ") + displayText());
    setAccessibleName(displayText());
}

ColorReorderDrag &ColorSwatchTile::drag() const
{
    return m_model->colorDrag(m_section->paletteId());
}

QString ColorSwatchTile::displayText() const
{
    return m_model->displayText(m_color);
}

void ColorSwatchTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorReorderDrag &state = drag();
    p.setOpacity(state.draggingIndex() == m_index ? 0.5 : 1.0);
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 1, kTile - 2, kTile - 2), 8, 8);
    p.fillPath(path, TailwindColorTable::colorFromHex(m_color.hex));
    if (state.dropTargetIndex() == m_index)
        p.setPen(QPen(SystemColors::accent(palette()), 2));
    else
        p.setPen(QPen(QColor(0, 0, 0, 26), 1));
    p.drawPath(path);
    p.setPen(SystemColors::secondaryLabel(palette()));
    const QRect label(0, kTile + 8, kTile, height() - kTile - 8);
    p.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
               fontMetrics().elidedText(displayText(), Qt::ElideRight, kTile));
}

void ColorSwatchTile::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_pressPoint = event->position().toPoint();
}

void ColorSwatchTile::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPoint).manhattanLength()
            < QApplication::startDragDistance())
        return;
    m_pressed = false;
    auto *mime = new QMimeData;
    mime->setText(drag().start(m_index));
    // The drag belongs to the screen: a move rebuilds the sections, this tile among them.
    auto *dragging = new QDrag(window());
    dragging->setMimeData(mime);
    update();
    const QUuid id = m_section->paletteId();
    ColorPalettesViewModel *model = m_model;
    dragging->exec(Qt::MoveAction);
    // However it ended, nothing stays dragged (this tile may be gone after a move).
    model->colorDragEnded(id);
}

void ColorSwatchTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed && rect().contains(event->position().toPoint()))
        m_model->copyColor(m_section->paletteId(), m_index);
    m_pressed = false;
}

QMenu *ColorSwatchTile::buildMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QUuid id = m_section->paletteId();
    const qsizetype index = m_index;
    ColorPalettesViewModel *model = m_model;
    menu->addAction(QStringLiteral("Copy ") + ColorDisplayModes::rawValue(model->displayMode()),
                    this, [model, id, index] { model->copyColor(id, index); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Edit"), this, [this] { m_section->editColor(m_index); });
    menu->addAction(QStringLiteral("Rename"), this, &ColorSwatchTile::rename);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete"), this,
                    [model, id, index] { model->storage().removeColor(index, id); });
    return menu;
}

void ColorSwatchTile::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = buildMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ColorSwatchTile::rename()
{
    auto *icon = new QLabel;
    icon->setFixedSize(56, 56);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                            .arg(TailwindColorTable::colorFromHex(m_color.hex).name(QColor::HexArgb)));
    const QUuid id = m_section->paletteId();
    const qsizetype index = m_index;
    ColorPalettesViewModel *model = m_model;
    nameSheet(QStringLiteral("Rename Color"), QStringLiteral("Enter a new name for this color."),
              ColorPalettesViewModel::displayName(m_color),
              [model, id, index](const QString &name) { model->storage().renameColor(index, name, id); },
              window(), icon);
}

void ColorSwatchTile::dragEnterEvent(QDragEnterEvent *event)
{
    if (!drag().validateDrop() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    drag().entered(m_index);
    event->setDropAction(Qt::MoveAction);
    event->accept();
    m_section->update();
    for (ColorSwatchTile *tile : m_section->tiles())
        tile->update();
}

void ColorSwatchTile::dragMoveEvent(QDragMoveEvent *event)
{
    if (drag().validateDrop()) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ColorSwatchTile::dragLeaveEvent(QDragLeaveEvent *)
{
    drag().exited(m_index);
    update();
}

void ColorSwatchTile::dropEvent(QDropEvent *event)
{
    if (m_model->performColorDrop(m_section->paletteId(), m_index))
        event->acceptProposedAction();
    else
        event->ignore();
}

PaletteSectionView::PaletteSectionView(const ColorPalette &palette, ColorPalettesView *screen,
                                       QWidget *parent)
    : QWidget(parent), m_paletteId(palette.id), m_paletteName(palette.name), m_screen(screen)
{
    setAttribute(Qt::WA_Hover);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(8);

    m_header = new QWidget(this);
    m_header->setCursor(Qt::OpenHandCursor);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    m_name = new QLabel(palette.name, m_header);
    QFont bold = m_name->font();
    bold.setWeight(QFont::DemiBold);
    m_name->setFont(bold);
    header->addWidget(m_name);
    m_menuButton = new QToolButton(m_header);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setFixedSize(28, 28);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_menuButton->setAccessibleName(QStringLiteral("Palette menu"));
    m_menuButton->setToolTip(QStringLiteral("Palette menu"));
    PaletteIcons::follow(m_menuButton, QStringLiteral("ellipsis"));
    QSizePolicy keep = m_menuButton->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_menuButton->setSizePolicy(keep);
    m_menuButton->setVisible(false);

    auto *menu = new QMenu(m_menuButton);
    menu->addAction(QStringLiteral("Add Color"), this, &PaletteSectionView::openAddColorPanel);
    menu->addAction(QStringLiteral("Pick Color"), this, &PaletteSectionView::pickColor);
    menu->addSeparator();
    const std::pair<const char *, CodeExport> copies[] = {
        {"Copy as CSS", CodeExport::css},
        {"Copy as SASS", CodeExport::sass},
        {"Copy as Array", CodeExport::array},
        {"Copy as SwiftUI", CodeExport::swiftUI},
        {"Copy as Figma/Sketch", CodeExport::figmaSketch},
    };
    for (const auto &[label, kind] : copies) {
        const CodeExport which = kind;
        menu->addAction(QLatin1String(label), this,
                        [this, which] { model()->copyCode(m_paletteId, which); });
    }
    menu->addSeparator();
    QMenu *exports = menu->addMenu(QStringLiteral("Export"));
    exports->addAction(QStringLiteral("Adobe Swatch Exchange"), this,
                       [this] { exportPalette(FileFormat::ase); });
    exports->addAction(QStringLiteral("GIMP Palette"), this,
                       [this] { exportPalette(FileFormat::gpl); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Rename"), this, &PaletteSectionView::rename);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete"), this,
                    [this] { model()->storage().deletePalette(m_paletteId); });
    m_menuButton->setMenu(menu);
    header->addWidget(m_menuButton);
    header->addStretch(1);
    layout->addWidget(m_header);

    auto *content = new QWidget(this);
    auto *grid = new AdaptiveGridLayout(kTile, 8, content);
    grid->setContentsMargins(0, 0, 0, 0);
    for (qsizetype i = 0; i < palette.colors.size(); ++i) {
        auto *tile = new ColorSwatchTile(palette.colors[i], i, this, model(), content);
        m_tiles.append(tile);
        grid->addWidget(tile);
    }
    m_addTile = new AddColorButton([this] { openAddColorPanel(); }, content);
    grid->addWidget(m_addTile);
    layout->addWidget(content);
}

ColorPalettesViewModel *PaletteSectionView::model() const
{
    return m_screen->viewModel();
}

QMenu *PaletteSectionView::paletteMenu() const
{
    return m_menuButton->menu();
}

void PaletteSectionView::setDimmed(bool dimmed)
{
    if (dimmed == m_dimmed)
        return;
    m_dimmed = dimmed;
    update();
}

void PaletteSectionView::paintEvent(QPaintEvent *)
{
    if (!m_dimmed)
        return;
    // The palette being dragged is drawn through a veil of the background.
    QPainter p(this);
    QColor veil = palette().color(QPalette::Window);
    veil.setAlphaF(0.5f);
    p.fillRect(rect(), veil);
}

void PaletteSectionView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_menuButton->setVisible(true);
}

void PaletteSectionView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (!m_menuButton->menu()->isVisible())
        m_menuButton->setVisible(false);
}

void PaletteSectionView::mousePressEvent(QMouseEvent *event)
{
    m_pressedOnHeader = event->button() == Qt::LeftButton
        && m_header->geometry().contains(event->position().toPoint());
    m_pressPoint = event->position().toPoint();
}

void PaletteSectionView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressedOnHeader || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPoint).manhattanLength()
            < QApplication::startDragDistance())
        return;
    m_pressedOnHeader = false;
    ColorPalettesViewModel *screenModel = model();
    auto *mime = new QMimeData;
    mime->setText(screenModel->startPaletteDrag(m_paletteId));
    auto *drag = new QDrag(m_screen);
    drag->setMimeData(mime);
    drag->setPixmap(m_header->grab());
    drag->exec(Qt::MoveAction);
    // Dropped anywhere or nowhere: the screen's drag state ends with the drag.
    screenModel->paletteDragEnded();
}

void PaletteSectionView::openAddColorPanel()
{
    const auto target = model()->addColorForPanel(m_paletteId);
    if (!target)
        return;
    ColorPalettesViewModel *screenModel = model();
    const auto edit = *target;
    openColorPanel(Qt::white,
                   [screenModel, edit](const QColor &color) { screenModel->applyPanelColor(edit, color); });
}

void PaletteSectionView::editColor(qsizetype index)
{
    const auto target = model()->panelTarget(m_paletteId, index);
    if (!target)
        return;
    const ColorPalette *palette = model()->storage().palette(m_paletteId);
    const std::optional<QColor> start = ColorExtensions::fromHex(palette->colors[index].hex);
    ColorPalettesViewModel *screenModel = model();
    const auto edit = *target;
    openColorPanel(start.value_or(QColor()),
                   [screenModel, edit](const QColor &color) { screenModel->applyPanelColor(edit, color); });
}

void PaletteSectionView::pickColor()
{
    QPointer<QWidget> window = this->window();
    ColorPalettesViewModel *screenModel = model();
    const QUuid id = m_paletteId;
    QPointer<ColorPalettesViewModel> alive(screenModel);
    ColorSampler::show([window, alive, id](std::optional<QColor> color) {
        if (window) {
            window->raise();
            window->activateWindow();
        }
        if (alive && color)
            alive->addPickedColor(id, *color);
    });
}

void PaletteSectionView::exportPalette(FileFormat format)
{
    const QString suffix = format == FileFormat::gpl ? QStringLiteral(".gpl") : QStringLiteral(".ase");
    const QString path = m_screen->filePrompts().savePath(window(), format, m_paletteName + suffix);
    if (path.isEmpty())
        return;
    if (const std::optional<QString> error = model()->exportPalette(m_paletteId, path, format))
        m_screen->reportError(window(), *error);
}

void PaletteSectionView::rename()
{
    ColorPalettesViewModel *screenModel = model();
    const QUuid id = m_paletteId;
    nameSheet(QStringLiteral("Rename Palette"), QStringLiteral("Enter a new name for this palette."),
              m_paletteName,
              [screenModel, id](const QString &name) { screenModel->storage().renamePalette(id, name); },
              window());
}
