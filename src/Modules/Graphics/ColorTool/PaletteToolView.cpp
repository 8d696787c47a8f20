#include "Modules/Graphics/ColorTool/PaletteToolView.h"

#include "Components/PaletteIcons.h"
#include "Components/ViewKit/TextInputSheet.h"
#include "Extensions/ColorExtensions.h"
#include "Extensions/SystemColors.h"
#include "Modules/Graphics/ColorTools/ColorToolState.h"
#include "Modules/Graphics/ColorTools/ColorToolChrome.h"
#include "Navigation/ToolViewRegistry.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr int kCell = 28;
constexpr int kGap = 6;

} // namespace

PaletteCellGrid::PaletteCellGrid(PaletteInspectorModel *model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QList<qsizetype> PaletteCellGrid::cellIndexes() const
{
    QList<qsizetype> indexes;
    if (const ColorPalette *palette = m_model->selectedPalette())
        for (qsizetype i = 0; i < palette->colors.size(); ++i)
            if (ColorExtensions::rgbFromHex(palette->colors[i].hex))
                indexes.append(i);
    return indexes;
}

int PaletteCellGrid::columns(int width) const
{
    return std::max(1, (width + kGap) / (kCell + kGap));
}

QRect PaletteCellGrid::cellRect(int cell) const
{
    const int perRow = columns(width());
    // Adaptive columns share the width; each cell sits centred in its column.
    const double columnWidth = double(width() - (perRow - 1) * kGap) / perRow;
    const int column = cell % perRow;
    const int row = cell / perRow;
    const int x = int(column * (columnWidth + kGap) + (columnWidth - kCell) / 2);
    return QRect(x, row * (kCell + kGap), kCell, kCell);
}

int PaletteCellGrid::heightForWidth(int width) const
{
    const qsizetype count = cellIndexes().size();
    if (count == 0)
        return 0;
    const int rows = int((count + columns(width) - 1) / columns(width));
    return rows * kCell + (rows - 1) * kGap;
}

QSize PaletteCellGrid::sizeHint() const
{
    return {200, heightForWidth(std::max(width(), 200))};
}

std::optional<qsizetype> PaletteCellGrid::indexAt(const QPoint &point) const
{
    const QList<qsizetype> indexes = cellIndexes();
    for (int cell = 0; cell < indexes.size(); ++cell)
        if (cellRect(cell).contains(point))
            return indexes[cell];
    return std::nullopt;
}

void PaletteCellGrid::paintEvent(QPaintEvent *)
{
    const ColorPalette *palette = m_model->selectedPalette();
    if (!palette)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<qsizetype> indexes = cellIndexes();
    const ColorReorderDrag &drag = m_model->drag();
    for (int cell = 0; cell < indexes.size(); ++cell) {
        const qsizetype index = indexes[cell];
        const QRectF r = QRectF(cellRect(cell)).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, 6, 6);
        p.setOpacity(drag.draggingIndex() == index ? 0.6 : 1.0);
        p.fillPath(path, ColorExtensions::fromHex(palette->colors[index].hex).value_or(Qt::black));
        p.setPen(QPen(QColor(0, 0, 0, 26), 1));
        p.drawPath(path);
        if (drag.dropTargetIndex() == index) {
            p.setPen(QPen(SystemColors::accent(this->palette()), 2));
            p.drawPath(path);
        }
    }
}

void PaletteCellGrid::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint())
                                                  : std::nullopt;
    m_pressPoint = event->position().toPoint();
}

void PaletteCellGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPoint).manhattanLength()
            < QApplication::startDragDistance())
        return;
    const qsizetype index = *m_pressed;
    m_pressed.reset();
    auto *mime = new QMimeData;
    mime->setText(m_model->drag().start(index));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    update();
    drag->exec(Qt::MoveAction | Qt::CopyAction);
    // However the drag ended, nothing stays dragged.
    m_model->drag().ended();
    update();
}

void PaletteCellGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const std::optional<qsizetype> pressed = m_pressed;
    m_pressed.reset();
    if (pressed && indexAt(event->position().toPoint()) == pressed)
        m_model->selectColor(*pressed);
}

void PaletteCellGrid::contextMenuEvent(QContextMenuEvent *event)
{
    const std::optional<qsizetype> index = indexAt(event->pos());
    if (!index)
        return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("Remove Color"), this, [this, index] { m_model->removeColor(*index); });
    menu.exec(event->globalPos());
}

bool PaletteCellGrid::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const std::optional<qsizetype> index = indexAt(help->pos());
        const ColorPalette *palette = m_model->selectedPalette();
        if (index && palette) {
            const PaletteColor &color = palette->colors[*index];
            QToolTip::showText(help->globalPos(), color.name.value_or(color.hex), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void PaletteCellGrid::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_model->drag().validateDrop() && event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void PaletteCellGrid::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_model->drag().validateDrop() || event->source() != this) {
        event->ignore();
        return;
    }
    const std::optional<qsizetype> index = indexAt(event->position().toPoint());
    const std::optional<qsizetype> before = m_model->drag().dropTargetIndex();
    if (before && before != index)
        m_model->drag().exited(*before);
    if (index) {
        m_model->drag().entered(*index);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        // Between the cells a grid colour finds no place.
        event->ignore();
    }
    if (before != m_model->drag().dropTargetIndex())
        update();
}

void PaletteCellGrid::dragLeaveEvent(QDragLeaveEvent *)
{
    if (const std::optional<qsizetype> target = m_model->drag().dropTargetIndex())
        m_model->drag().exited(*target);
    update();
}

void PaletteCellGrid::dropEvent(QDropEvent *event)
{
    const std::optional<qsizetype> index = indexAt(event->position().toPoint());
    if (!index) {
        event->ignore();
        return;
    }
    if (m_model->performCellDrop(*index))
        event->acceptProposedAction();
    else
        event->ignore();
    update();
}

PaletteInspectorView::PaletteInspectorView(ColorInspectorState &state, QWidget *parent)
    : QWidget(parent), m_model(new PaletteInspectorModel(state, this))
{
    setAcceptDrops(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    layout->addWidget(line);

    QScrollArea *scroll = nullptr;
    QWidget *page = ColorToolChrome::scrollPage(&scroll, this);
    layout->addWidget(scroll, 1);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *headerRow = new QHBoxLayout;
    headerRow->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("Palette Inspector"), page);
    QFont semibold = title->font();
    semibold.setWeight(QFont::DemiBold);
    title->setFont(semibold);
    title->setForegroundRole(QPalette::PlaceholderText);
    headerRow->addWidget(title);
    auto *help = new QToolButton(page);
    help->setAutoRaise(true);
    help->setIconSize(QSize(14, 14));
    help->setAccessibleName(QStringLiteral("Help"));
    PaletteIcons::follow(help, QStringLiteral("questionmark.circle"), QPalette::PlaceholderText);
    connect(help, &QToolButton::clicked, this, [help] {
        QToolTip::showText(help->mapToGlobal(QPoint(0, help->height())),
                           QStringLiteral("Drag colors here to add them to the active palette."),
                           help, {}, 4000);
    });
    headerRow->addWidget(help);
    headerRow->addStretch(1);
    column->addLayout(headerRow);

    m_create = new QPushButton(QStringLiteral("Create Palette"), page);
    connect(m_create, &QPushButton::clicked, this, &PaletteInspectorView::promptForNewPalette);
    column->addWidget(m_create, 0, Qt::AlignLeft);

    m_paletteMenu = new QToolButton(page);
    m_paletteMenu->setPopupMode(QToolButton::InstantPopup);
    m_paletteMenu->setAutoRaise(true);
    m_paletteMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_paletteMenu->setMenu(new QMenu(m_paletteMenu));
    column->addWidget(m_paletteMenu, 0, Qt::AlignLeft);

    m_grid = new PaletteCellGrid(m_model, page);
    column->addWidget(m_grid);
    column->addStretch(1);

    connect(m_model, &PaletteInspectorModel::changed, this, &PaletteInspectorView::refresh);
    refresh();
}

void PaletteInspectorView::refresh()
{
    const ColorPalette *active = m_model->selectedPalette();
    m_create->setVisible(!active);
    m_paletteMenu->setVisible(active);
    m_grid->setVisible(active);
    if (active) {
        m_paletteMenu->setText(active->name);
        QMenu *menu = m_paletteMenu->menu();
        menu->clear();
        for (const ColorPalette &palette : m_model->storage()->palettes()) {
            const QUuid id = palette.id;
            menu->addAction(palette.name, this, [this, id] { m_model->selectPalette(id); });
        }
        menu->addSeparator();
        menu->addAction(QStringLiteral("Create New Palette..."), this,
                        &PaletteInspectorView::promptForNewPalette);
    }
    m_grid->updateGeometry();
    m_grid->update();
}

void PaletteInspectorView::promptForNewPalette()
{
    TextInputSheet::Options options;
    options.title = QStringLiteral("New Palette");
    options.message = QStringLiteral("Enter a name for the new palette.");
    options.placeholder = QStringLiteral("Palette name");
    options.confirmLabel = QStringLiteral("Create");
    options.cancelLabel = QStringLiteral("Cancel");
    options.showsAppIcon = true;
    options.onConfirm = [this](const QString &name) { m_model->createPaletteWithSelectedColor(name); };
    auto *sheet = new TextInputSheet(std::move(options), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void PaletteInspectorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_model->screenDidAppear();
}

void PaletteInspectorView::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_model->canAcceptTextDrop() && event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void PaletteInspectorView::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_model->canAcceptTextDrop() && event->mimeData()->hasText()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PaletteInspectorView::dropEvent(QDropEvent *event)
{
    if (!m_model->canAcceptTextDrop() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    m_model->addColorFromDrop(event->mimeData()->text());
    event->acceptProposedAction();
}

BRINDLEX_REGISTER_TOOL_INSPECTOR(Module::colorInspector,
                                 [](const ToolViewArguments &, QWidget *parent) -> QWidget * {
                                     return new PaletteInspectorView(ColorInspectorState::shared(),
                                                                     parent);
                                 })
