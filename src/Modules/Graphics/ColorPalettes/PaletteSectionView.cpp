#include "Modules/Graphics/ColorPalettes/PaletteSectionView.h"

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
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

using FileFormat = ColorPalettesViewModel::FileFormat;
using CodeExport = ColorPalettesViewModel::CodeExport;

namespace {

constexpr int kTile = 70;
constexpr int kGap = 8;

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

PaletteSwatchGrid::PaletteSwatchGrid(const ColorPalette &palette, PaletteSectionView *section,
                                     ColorPalettesViewModel *model, QWidget *parent)
    : QWidget(parent), m_colors(palette.colors), m_section(section), m_model(model)
{
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.8);
    setFont(caption);
    setAcceptDrops(true);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

ColorReorderDrag &PaletteSwatchGrid::drag() const
{
    return m_model->colorDrag(m_section->paletteId());
}

int PaletteSwatchGrid::columns(int width) const
{
    return std::max(1, (width + kGap) / (kTile + kGap));
}

int PaletteSwatchGrid::tileHeight() const
{
    return kTile + 8 + fontMetrics().height();
}

QRect PaletteSwatchGrid::tileRect(qsizetype index) const
{
    const int perRow = columns(width());
    const int row = int(index / perRow);
    const int column = int(index % perRow);
    return QRect(column * (kTile + kGap), row * (tileHeight() + kGap), kTile, tileHeight());
}

int PaletteSwatchGrid::heightForWidth(int width) const
{
    const qsizetype cells = m_colors.size() + 1;
    const int rows = int((cells + columns(width) - 1) / columns(width));
    return rows * tileHeight() + (rows - 1) * kGap;
}

QSize PaletteSwatchGrid::sizeHint() const
{
    return {6 * (kTile + kGap), heightForWidth(std::max(width(), 6 * (kTile + kGap)))};
}

std::optional<qsizetype> PaletteSwatchGrid::tileAt(const QPoint &point) const
{
    const int perRow = columns(width());
    if (point.x() < 0 || point.y() < 0)
        return std::nullopt;
    const int column = point.x() / (kTile + kGap);
    const int row = point.y() / (tileHeight() + kGap);
    if (column >= perRow)
        return std::nullopt;
    const qsizetype index = qsizetype(row) * perRow + column;
    if (index > m_colors.size() || !tileRect(index).contains(point))
        return std::nullopt;
    return index;
}

QString PaletteSwatchGrid::displayText(qsizetype index) const
{
    return m_model->displayText(m_colors[index]);
}

void PaletteSwatchGrid::paintAddTile(QPainter &p, const QRect &rect) const
{
    const QColor secondary = SystemColors::secondaryLabel(palette());
    QPainterPath path;
    path.addRoundedRect(QRectF(rect.left() + 0.5, rect.top() + 0.5, kTile - 1, kTile - 1), 8, 8);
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
    const QPointF c(rect.left() + kTile / 2.0, rect.top() + kTile / 2.0);
    p.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
    p.drawLine(c + QPointF(0, -6), c + QPointF(0, 6));
    p.setPen(secondary);
    p.drawText(QRect(rect.left(), rect.top() + kTile + 4, kTile, rect.height() - kTile - 4),
               Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Add"));
}

void PaletteSwatchGrid::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorReorderDrag &state = drag();
    const QColor secondary = SystemColors::secondaryLabel(palette());
    const QColor accent = SystemColors::accent(palette());
    // Only the rows in sight are drawn: a long palette is mostly scrolled away.
    const QRect wanted = event->rect() & visibleRegion().boundingRect();
    const int rowHeight = tileHeight() + kGap;
    const qsizetype perRow = columns(width());
    const qsizetype first = std::max(0, wanted.top() / rowHeight) * perRow;
    const qsizetype last = std::min<qsizetype>(m_colors.size(), (wanted.bottom() / rowHeight + 1) * perRow);
    for (qsizetype i = first; i <= last; ++i) {
        const QRect r = tileRect(i);
        if (!wanted.intersects(r))
            continue;
        if (i == m_colors.size()) {
            p.setOpacity(1.0);
            paintAddTile(p, r);
            continue;
        }
        p.setOpacity(state.draggingIndex() == i ? 0.5 : 1.0);
        QPainterPath path;
        path.addRoundedRect(QRectF(r.left() + 1, r.top() + 1, kTile - 2, kTile - 2), 8, 8);
        p.fillPath(path, TailwindColorTable::colorFromHex(m_colors[i].hex));
        p.setPen(state.dropTargetIndex() == i ? QPen(accent, 2) : QPen(QColor(0, 0, 0, 26), 1));
        p.drawPath(path);
        p.setPen(secondary);
        p.drawText(QRect(r.left(), r.top() + kTile + 8, kTile, r.height() - kTile - 8),
                   Qt::AlignHCenter | Qt::AlignTop,
                   fontMetrics().elidedText(displayText(i), Qt::ElideRight, kTile));
    }
}

void PaletteSwatchGrid::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? tileAt(event->position().toPoint())
                                                  : std::nullopt;
    m_pressPoint = event->position().toPoint();
}

void PaletteSwatchGrid::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(tileAt(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!m_pressed || *m_pressed >= m_colors.size() || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPoint).manhattanLength()
            < QApplication::startDragDistance())
        return;
    const qsizetype index = *m_pressed;
    m_pressed.reset();
    auto *mime = new QMimeData;
    mime->setText(drag().start(index));
    // The drag belongs to the window: a move rebuilds the sections, this grid among them.
    auto *dragging = new QDrag(window());
    dragging->setMimeData(mime);
    update();
    const QUuid id = m_section->paletteId();
    ColorPalettesViewModel *model = m_model;
    dragging->exec(Qt::MoveAction);
    // However it ended, nothing stays dragged.
    model->colorDragEnded(id);
}

void PaletteSwatchGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const std::optional<qsizetype> pressed = m_pressed;
    m_pressed.reset();
    if (!pressed || tileAt(event->position().toPoint()) != pressed)
        return;
    if (*pressed == m_colors.size())
        m_section->openAddColorPanel();
    else
        m_model->copyColor(m_section->paletteId(), *pressed);
}

QMenu *PaletteSwatchGrid::buildMenu(qsizetype index, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QUuid id = m_section->paletteId();
    ColorPalettesViewModel *model = m_model;
    menu->addAction(QStringLiteral("Copy ") + ColorDisplayModes::rawValue(model->displayMode()),
                    this, [model, id, index] { model->copyColor(id, index); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Edit"), this, [this, index] { m_section->editColor(index); });
    menu->addAction(QStringLiteral("Rename"), this, [this, index] { rename(index); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete"), this,
                    [model, id, index] { model->storage().removeColor(index, id); });
    return menu;
}

void PaletteSwatchGrid::contextMenuEvent(QContextMenuEvent *event)
{
    const std::optional<qsizetype> index = tileAt(event->pos());
    if (!index || *index >= m_colors.size())
        return;
    QMenu *menu = buildMenu(*index, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool PaletteSwatchGrid::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const std::optional<qsizetype> index = tileAt(help->pos());
        if (!index)
            QToolTip::hideText();
        else if (*index == m_colors.size())
            QToolTip::showText(help->globalPos(), QStringLiteral("Pick a color to add"), this);
        else
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("Click to copy ") + displayText(*index), this);
        return true;
    }
    return QWidget::event(event);
}

void PaletteSwatchGrid::rename(qsizetype index)
{
    if (index < 0 || index >= m_colors.size())
        return;
    const PaletteColor &color = m_colors[index];
    auto *icon = new QLabel;
    icon->setFixedSize(56, 56);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                            .arg(TailwindColorTable::colorFromHex(color.hex).name(QColor::HexArgb)));
    const QUuid id = m_section->paletteId();
    ColorPalettesViewModel *model = m_model;
    nameSheet(QStringLiteral("Rename Color"), QStringLiteral("Enter a new name for this color."),
              ColorPalettesViewModel::displayName(color),
              [model, id, index](const QString &name) { model->storage().renameColor(index, name, id); },
              window(), icon);
}

void PaletteSwatchGrid::dragEnterEvent(QDragEnterEvent *event)
{
    if (!drag().validateDrop() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PaletteSwatchGrid::dragMoveEvent(QDragMoveEvent *event)
{
    if (!drag().validateDrop()) {
        event->ignore();
        return;
    }
    const std::optional<qsizetype> index = tileAt(event->position().toPoint());
    const std::optional<qsizetype> before = drag().dropTargetIndex();
    if (before && before != index)
        drag().exited(*before);
    if (index && *index < m_colors.size())
        drag().entered(*index);
    if (before != drag().dropTargetIndex())
        update();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PaletteSwatchGrid::dragLeaveEvent(QDragLeaveEvent *)
{
    if (const std::optional<qsizetype> target = drag().dropTargetIndex())
        drag().exited(*target);
    update();
}

void PaletteSwatchGrid::dropEvent(QDropEvent *event)
{
    const std::optional<qsizetype> index = tileAt(event->position().toPoint());
    if (index && *index < m_colors.size()
        && m_model->performColorDrop(m_section->paletteId(), *index))
        event->acceptProposedAction();
    else {
        // Dropped between tiles or on the add tile: no move, and the drag is over.
        m_model->colorDragEnded(m_section->paletteId());
        event->ignore();
    }
    update();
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

    m_grid = new PaletteSwatchGrid(palette, this, model(), this);
    layout->addWidget(m_grid);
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
