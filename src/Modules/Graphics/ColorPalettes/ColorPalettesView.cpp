#include "Modules/Graphics/ColorPalettes/ColorPalettesView.h"

#include "Components/PaletteIcons.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Components/ViewKit/TextInputSheet.h"
#include "Extensions/SystemColors.h"
#include "Modules/Graphics/ColorPalettes/PaletteSectionView.h"
#include "Modules/Graphics/ColorTools/ColorToolChrome.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using FileFormat = ColorPalettesViewModel::FileFormat;

namespace {

QString filterFor(FileFormat format)
{
    return format == FileFormat::gpl ? QStringLiteral("GIMP Palette (*.gpl)")
                                     : QStringLiteral("Adobe Swatch Exchange (*.ase)");
}

// A 3-point bar in the accent colour where a dragged palette would land.
class DropIndicator final : public QWidget
{
public:
    explicit DropIndicator(QWidget *parent) : QWidget(parent) { setFixedHeight(3); }
    void setActive(bool active)
    {
        if (active == m_active)
            return;
        m_active = active;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_active)
            QPainter(this).fillRect(rect(), SystemColors::accent(palette()));
    }

private:
    bool m_active = false;
};

} // namespace

ColorPalettesView::ColorPalettesView(PaletteStorage &storage, QWidget *parent)
    : QWidget(parent),
      m_viewModel(new ColorPalettesViewModel(storage, UserDefaults::standard(), this, this))
{
    m_prompts.openPath = [](QWidget *parent, FileFormat format) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Import Palette"), QString(),
                                            filterFor(format));
    };
    m_prompts.savePath = [](QWidget *parent, FileFormat format, const QString &proposed) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Export Palette"), proposed,
                                            filterFor(format));
    };
    reportError = [](QWidget *parent, const QString &message) {
        QMessageBox::warning(parent, QStringLiteral("Color Palettes"), message);
    };
    setAcceptDrops(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QToolBar *toolbar = ColorToolChrome::trailingToolbar(this);
    QAction *add = toolbar->addAction(QStringLiteral("Add Palette"), this,
                                      &ColorPalettesView::promptForNewPalette);
    add->setToolTip(QStringLiteral("Create a new palette."));
    PaletteIcons::follow(add, QStringLiteral("icons8-plus"), toolbar);
    auto *import = new QToolButton(toolbar);
    import->setText(QStringLiteral("Import Palette"));
    import->setToolTip(QStringLiteral("Import a palette from a .gpl or .ase file."));
    import->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    import->setPopupMode(QToolButton::InstantPopup);
    import->setAutoRaise(true);
    PaletteIcons::follow(import, QStringLiteral("icons8-import"), QPalette::WindowText);
    auto *importMenu = new QMenu(import);
    importMenu->addAction(QStringLiteral("Adobe Swatch Exchange"), this,
                          [this] { importPalette(FileFormat::ase); });
    importMenu->addAction(QStringLiteral("GIMP Palette"), this,
                          [this] { importPalette(FileFormat::gpl); });
    import->setMenu(importMenu);
    toolbar->addWidget(import);
    toolbar->addSeparator();
    m_format = new QComboBox(toolbar);
    m_format->setAccessibleName(QStringLiteral("Format"));
    m_format->setToolTip(QStringLiteral("Change the color value format."));
    m_format->setMinimumWidth(80);
    for (ColorDisplayMode mode : ColorDisplayModes::allCases())
        m_format->addItem(ColorDisplayModes::rawValue(mode));
    toolbar->addWidget(m_format);
    auto *trailing = new QWidget(toolbar);
    trailing->setFixedWidth(8);
    toolbar->addWidget(trailing);
    layout->addWidget(toolbar);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(new CenteredMessageView(QStringLiteral("No Palettes"), std::nullopt,
                                               std::nullopt, std::nullopt, nullptr, m_stack));
    QScrollArea *scroll = nullptr;
    m_list = ColorToolChrome::scrollPage(&scroll, m_stack);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(20, 16, 20, 16);
    m_listLayout->setSpacing(0);
    m_stack->addWidget(scroll);
    layout->addWidget(m_stack, 1);

    connect(m_format, &QComboBox::activated, this, [this](int index) {
        m_viewModel->setDisplayMode(ColorDisplayModes::allCases()[index]);
    });
    connect(m_viewModel, &ColorPalettesViewModel::displayModeChanged, this, [this] {
        m_format->setCurrentIndex(int(ColorDisplayModes::allCases().indexOf(m_viewModel->displayMode())));
        // Tiles draw their text in the current notation: a repaint is all a switch needs.
        for (PaletteSectionView *section : m_sections)
            section->grid()->update();
    });
    connect(&storage, &PaletteStorage::palettesChanged, this, [this] {
        // Rebuilt on the next turn: the change may come from inside a tile's own drag.
        if (m_rebuildPending)
            return;
        m_rebuildPending = true;
        QTimer::singleShot(0, this, [this] {
            m_rebuildPending = false;
            rebuild();
        });
    });
    connect(m_viewModel, &ColorPalettesViewModel::dragStateChanged, this,
            &ColorPalettesView::refreshDragState);
    m_format->setCurrentIndex(int(ColorDisplayModes::allCases().indexOf(m_viewModel->displayMode())));
    rebuild();
}

bool ColorPalettesView::showsEmptyMessage() const
{
    return m_stack->currentIndex() == 0;
}

void ColorPalettesView::rebuild()
{
    for (PaletteSectionView *section : m_sections)
        section->deleteLater();
    for (QWidget *indicator : m_indicators)
        indicator->deleteLater();
    m_sections.clear();
    m_indicators.clear();
    while (QLayoutItem *item = m_listLayout->takeAt(0))
        delete item;
    const QList<ColorPalette> &palettes = m_viewModel->storage().palettes();
    m_stack->setCurrentIndex(palettes.isEmpty() ? 0 : 1);
    for (const ColorPalette &palette : palettes) {
        auto *indicator = new DropIndicator(m_list);
        m_indicators.append(indicator);
        m_listLayout->addWidget(indicator);
        auto *section = new PaletteSectionView(palette, this, m_list);
        m_sections.append(section);
        m_listLayout->addWidget(section);
    }
    auto *last = new DropIndicator(m_list);
    m_indicators.append(last);
    m_listLayout->addWidget(last);
    m_listLayout->addStretch(1);
    refreshDragState();
}

void ColorPalettesView::refreshDragState()
{
    const std::optional<qsizetype> target = m_viewModel->dropTargetIndex();
    for (qsizetype i = 0; i < m_indicators.size(); ++i)
        static_cast<DropIndicator *>(m_indicators[i])->setActive(target == i);
    const std::optional<QUuid> dragging = m_viewModel->draggingPaletteId();
    for (PaletteSectionView *section : m_sections) {
        section->setDimmed(dragging == section->paletteId());
        section->grid()->update();
    }
}

qsizetype ColorPalettesView::dropIndexAt(const QPoint &point) const
{
    const QPoint inList = m_list->mapFrom(this, point);
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        if (m_sections[i]->geometry().adjusted(0, -3, 0, 0).contains(inList))
            return i;
    return m_sections.size();
}

void ColorPalettesView::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_viewModel->validatePaletteDrop() && event->mimeData()->hasText()) {
        m_viewModel->paletteDropEntered(dropIndexAt(event->position().toPoint()));
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ColorPalettesView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_viewModel->validatePaletteDrop()) {
        event->ignore();
        return;
    }
    const qsizetype target = dropIndexAt(event->position().toPoint());
    if (m_viewModel->dropTargetIndex() != target) {
        if (const std::optional<qsizetype> old = m_viewModel->dropTargetIndex())
            m_viewModel->paletteDropExited(*old);
        m_viewModel->paletteDropEntered(target);
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ColorPalettesView::dragLeaveEvent(QDragLeaveEvent *)
{
    if (const std::optional<qsizetype> old = m_viewModel->dropTargetIndex())
        m_viewModel->paletteDropExited(*old);
}

void ColorPalettesView::dropEvent(QDropEvent *event)
{
    if (m_viewModel->performPaletteDrop(dropIndexAt(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ColorPalettesView::promptForNewPalette()
{
    TextInputSheet::Options options;
    options.title = QStringLiteral("New Palette");
    options.message = QStringLiteral("Enter a name for the palette.");
    options.placeholder = QStringLiteral("Palette name");
    options.confirmLabel = QStringLiteral("Create");
    options.cancelLabel = QStringLiteral("Cancel");
    options.showsAppIcon = true;
    options.onConfirm = [this](const QString &name) { m_viewModel->addPalette(name); };
    auto *sheet = new TextInputSheet(std::move(options), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void ColorPalettesView::importPalette(FileFormat format)
{
    const QString path = m_prompts.openPath(window(), format);
    if (path.isEmpty())
        return;
    if (const std::optional<QString> error = m_viewModel->importPalette(path, format))
        reportError(window(), *error);
}

void ColorPalettesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_viewModel->screenDidAppear();
}

void ColorPalettesView::copyToClipboard(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::colorPalettes,
                            [](const ToolViewArguments &, QWidget *parent) -> QWidget * {
                                return new ColorPalettesView(PaletteStorage::shared(), parent);
                            })
