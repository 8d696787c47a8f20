#include "Navigation/ModuleSwitcherView.h"

#include "Navigation/ModuleSwitcherRanking.h"
#include "Components/ShellIcons.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Navigation/ModuleSelection.h"

#include <QCursor>
#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kCardWidth = 600;
constexpr int kListMaxHeight = 400;
constexpr int kCardRadius = 12;

QFont pixelFont(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The card: translucent window colour, rounded, outlined in the separator colour.
class SwitcherCard final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius,
                            kCardRadius);
        QColor fill = palette().color(QPalette::Window);
        fill.setAlphaF(0.97f);
        p.fillPath(path, fill);
        p.setPen(QPen(SystemColors::separator(palette()), 1));
        p.drawPath(path);
    }
};

class SearchRow final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = SystemColors::controlBackground(palette());
        fill.setAlphaF(0.5f);
        QPainterPath path;
        const QRectF r = rect();
        // Only the top corners are the card's.
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + kCardRadius);
        path.quadTo(r.topLeft(), {r.left() + kCardRadius, r.top()});
        path.lineTo(r.right() - kCardRadius, r.top());
        path.quadTo(r.topRight(), {r.right(), r.top() + kCardRadius});
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        p.fillPath(path, fill);
        p.fillRect(QRectF(r.left(), r.bottom() - 0.5, r.width(), 1),
                   SystemColors::separator(palette()));
    }
};

} // namespace

// --- Row ----------------------------------------------------------------------------------

ModuleSwitcherRow::ModuleSwitcherRow(Module module, int index, QWidget *parent)
    : QWidget(parent), m_module(module), m_index(index)
{
    setObjectName(QStringLiteral("moduleSwitcherRow"));
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(32, 32);
    layout->addWidget(m_icon);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    auto *title = new QLabel(module.title(), this);
    title->setFont(pixelFont(font(), 14));
    text->addWidget(title);
    m_description = new QLabel(this);
    m_description->setFont(pixelFont(font(), 11));
    m_description->setText(module.description());
    m_description->setMinimumWidth(1);
    m_description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->addWidget(m_description);
    layout->addLayout(text, 1);
    for (QWidget *child : {static_cast<QWidget *>(m_icon), static_cast<QWidget *>(title),
                           static_cast<QWidget *>(m_description)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyColors();
}

void ModuleSwitcherRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void ModuleSwitcherRow::applyColors()
{
    const QPalette pal = palette();
    m_icon->setPixmap(
        shellPixmap(m_module.icon(), SystemColors::secondaryLabel(pal), 32, devicePixelRatioF()));
    ViewExtensions::setForegroundColor(m_description, SystemColors::secondaryLabel(pal));
}

void ModuleSwitcherRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void ModuleSwitcherRow::paintEvent(QPaintEvent *)
{
    if (!m_selected)
        return;
    QPainter p(this);
    QColor fill = SystemColors::tertiarySystemFill(palette());
    fill.setAlphaF(std::min(1.0f, fill.alphaF() * 2.0f)); // readable on the translucent card
    p.fillRect(rect(), fill);
}

void ModuleSwitcherRow::enterEvent(QEnterEvent *event)
{
    Q_EMIT hovered(m_index, event->globalPosition());
    QWidget::enterEvent(event);
}

void ModuleSwitcherRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT chosen(m_index);
}

// --- Switcher -----------------------------------------------------------------------------

ModuleSwitcherView::ModuleSwitcherView(ModuleSelection *selection, QWidget *window)
    : QWidget(window), m_selection(selection)
{
    setObjectName(QStringLiteral("moduleSwitcher"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);

    m_card = new SwitcherCard(this);
    m_card->setObjectName(QStringLiteral("moduleSwitcherCard"));
    m_card->setFixedWidth(kCardWidth);
    auto *shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 10);
    shadow->setColor(QColor(0, 0, 0, 77));
    m_card->setGraphicsEffect(shadow);

    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);

    auto *searchRow = new SearchRow(m_card);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(14, 12, 14, 12);
    searchLayout->setSpacing(8);
    auto *glass = new QLabel(searchRow);
    glass->setPixmap(shellPixmap(QStringLiteral("magnifyingglass"),
                                 SystemColors::secondaryLabel(palette()), 16, devicePixelRatioF()));
    searchLayout->addWidget(glass);
    m_searchField = new QLineEdit(searchRow);
    m_searchField->setObjectName(QStringLiteral("moduleSwitcherSearch"));
    m_searchField->setPlaceholderText(tr("Search tools..."));
    m_searchField->setFrame(false);
    m_searchField->setFont(pixelFont(font(), 16));
    QPalette fieldPalette = m_searchField->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_searchField->setPalette(fieldPalette);
    m_searchField->installEventFilter(this);
    searchLayout->addWidget(m_searchField, 1);
    cardLayout->addWidget(searchRow);

    m_scroll = new QScrollArea(m_card);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->setMouseTracking(true);
    m_scroll->viewport()->installEventFilter(this);
    m_rowsHost = new QWidget;
    m_rowsHost->setAutoFillBackground(false);
    m_rowsHost->setMouseTracking(true);
    m_rowsHost->installEventFilter(this);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, kCardRadius / 2);
    m_rowsLayout->setSpacing(0);
    m_scroll->setWidget(m_rowsHost);
    cardLayout->addWidget(m_scroll);

    m_scrollAnimation = new QVariantAnimation(this);
    m_scrollAnimation->setDuration(100);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { m_scroll->verticalScrollBar()->setValue(v.toInt()); });

    connect(m_searchField, &QLineEdit::textChanged, this, &ModuleSwitcherView::searchChanged);
    window->installEventFilter(this);
    rebuildRows();
    fitToWindow();
    raise();
}

QString ModuleSwitcherView::searchText() const
{
    return m_searchField->text();
}

void ModuleSwitcherView::setSearchText(const QString &text)
{
    m_searchField->setText(text);
}

std::vector<Module> ModuleSwitcherView::filteredModules() const
{
    return ModuleSwitcherRanking::filteredModules(searchText());
}

void ModuleSwitcherView::searchChanged()
{
    m_selectedIndex = 0;
    m_selectionSource = SelectionSource::keyboard;
    m_mouseSelectionEnabled = true;
    m_lastMouseLocation.reset();
    rebuildRows();
    scrollToSelected();
}

void ModuleSwitcherView::rebuildRows()
{
    for (ModuleSwitcherRow *row : m_rows)
        delete row;
    m_rows.clear();
    // The new rows get an enter event from the resting pointer; that is no hover.
    m_pointerAtRebuild = QPointF(QCursor::pos());
    m_shown = filteredModules();
    for (size_t i = 0; i < m_shown.size(); ++i) {
        auto *row = new ModuleSwitcherRow(m_shown[i], static_cast<int>(i), m_rowsHost);
        row->installEventFilter(this);
        connect(row, &ModuleSwitcherRow::hovered, this,
                [this](int index, QPointF position) { rowHovered(index, position); });
        connect(row, &ModuleSwitcherRow::chosen, this, [this](int index) {
            if (index >= 0 && static_cast<size_t>(index) < m_shown.size())
                selectModule(m_shown[static_cast<size_t>(index)]);
        });
        m_rowsLayout->addWidget(row);
        m_rows.push_back(row);
    }
    m_rowsLayout->addStretch();
    // Drop a stretch left from the previous list.
    for (int i = m_rowsLayout->count() - 2; i >= 0; --i) {
        if (m_rowsLayout->itemAt(i)->spacerItem())
            delete m_rowsLayout->takeAt(i);
    }
    int rowsHeight = 0;
    for (ModuleSwitcherRow *row : m_rows)
        rowsHeight += row->sizeHint().height();
    m_scroll->setFixedHeight(
        std::min(kListMaxHeight, rowsHeight + m_rowsLayout->contentsMargins().bottom()));
    m_scroll->setVisible(!m_rows.empty());
    for (ModuleSwitcherRow *row : m_rows)
        row->setSelected(row->index() == m_selectedIndex);
    m_card->adjustSize();
    fitToWindow();
}

void ModuleSwitcherView::setSelectedIndex(int index, SelectionSource source)
{
    m_selectionSource = source;
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    for (ModuleSwitcherRow *row : m_rows)
        row->setSelected(row->index() == index);
    if (source == SelectionSource::keyboard)
        scrollToSelected();
}

void ModuleSwitcherView::suspendMouseSelection()
{
    m_mouseSelectionEnabled = false;
    m_lastMouseLocation.reset();
}

void ModuleSwitcherView::navigateUp()
{
    if (m_selectedIndex <= 0)
        return;
    suspendMouseSelection();
    setSelectedIndex(m_selectedIndex - 1, SelectionSource::keyboard);
}

void ModuleSwitcherView::navigateDown()
{
    const int count = static_cast<int>(filteredModules().size());
    if (m_selectedIndex >= count - 1)
        return;
    suspendMouseSelection();
    setSelectedIndex(m_selectedIndex + 1, SelectionSource::keyboard);
}

void ModuleSwitcherView::selectCurrentModule()
{
    const std::vector<Module> modules = filteredModules();
    if (modules.empty() || m_selectedIndex < 0
        || static_cast<size_t>(m_selectedIndex) >= modules.size())
        return;
    selectModule(modules[static_cast<size_t>(m_selectedIndex)]);
}

void ModuleSwitcherView::selectModule(Module module)
{
    if (m_selection)
        m_selection->setSelectedModule(module);
    Q_EMIT dismissRequested();
}

void ModuleSwitcherView::rowHovered(int index, std::optional<QPointF> globalPosition)
{
    if (m_pointerAtRebuild && globalPosition) {
        if (std::abs(globalPosition->x() - m_pointerAtRebuild->x()) < 0.5
            && std::abs(globalPosition->y() - m_pointerAtRebuild->y()) < 0.5)
            return;
    }
    m_pointerAtRebuild.reset();
    if (!m_mouseSelectionEnabled)
        return;
    setSelectedIndex(index, SelectionSource::mouse);
}

void ModuleSwitcherView::pointerMoved(std::optional<QPointF> pos)
{
    if (!pos) {
        m_lastMouseLocation.reset();
        m_mouseSelectionEnabled = true;
        return;
    }
    if (!m_mouseSelectionEnabled && !m_lastMouseLocation) {
        m_lastMouseLocation = pos;
        return;
    }
    if (m_lastMouseLocation && std::abs(pos->x() - m_lastMouseLocation->x()) < 0.5
        && std::abs(pos->y() - m_lastMouseLocation->y()) < 0.5)
        return;
    m_lastMouseLocation = pos;
    m_mouseSelectionEnabled = true;
}

void ModuleSwitcherView::scrollToSelected()
{
    if (m_selectedIndex < 0 || static_cast<size_t>(m_selectedIndex) >= m_rows.size())
        return;
    ModuleSwitcherRow *row = m_rows[static_cast<size_t>(m_selectedIndex)];
    m_rowsHost->layout()->activate();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int viewport = m_scroll->viewport()->height();
    const int target
        = std::clamp(row->y() + row->height() / 2 - viewport / 2, bar->minimum(), bar->maximum());
    m_scrollAnimation->stop();
    if (!isVisible()) {
        bar->setValue(target);
        return;
    }
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start();
}

void ModuleSwitcherView::fitToWindow()
{
    if (QWidget *window = parentWidget())
        setGeometry(window->rect());
    m_card->adjustSize();
    m_card->move((width() - m_card->width()) / 2, std::max(0, (height() - m_card->height()) / 2));
}

void ModuleSwitcherView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitToWindow();
    m_searchField->setFocus(Qt::OtherFocusReason);
}

void ModuleSwitcherView::mousePressEvent(QMouseEvent *event)
{
    // Only clicks that reach the backdrop land here: outside the card.
    if (!m_card->geometry().contains(event->position().toPoint())) {
        event->accept();
        Q_EMIT dismissRequested();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool ModuleSwitcherView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            fitToWindow();
        return false;
    }
    if (watched == m_searchField && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
            navigateUp();
            return true;
        case Qt::Key_Down:
            navigateDown();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            selectCurrentModule();
            return true;
        case Qt::Key_Escape:
            Q_EMIT dismissRequested();
            return true;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::MouseMove) {
        if (auto *widget = qobject_cast<QWidget *>(watched); widget
            && (widget == m_scroll->viewport() || widget == m_rowsHost
                || widget->parentWidget() == m_rowsHost)) {
            const auto *move = static_cast<QMouseEvent *>(event);
            pointerMoved(m_scroll->viewport()->mapFromGlobal(move->globalPosition()));
        }
    } else if (event->type() == QEvent::Leave && watched == m_scroll->viewport()) {
        pointerMoved(std::nullopt);
    }
    return QWidget::eventFilter(watched, event);
}
