#include "Modules/Graphics/TailwindColors/TailwindColorsView.h"

#include "Components/ShellIcons.h"
#include "Extensions/SystemColors.h"
#include "Modules/Graphics/TailwindColors/TailwindColorTable.h"
#include "Modules/Graphics/ColorTools/ColorToolChrome.h"
#include "Navigation/ToolViewRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kLabelWidth = 50;
constexpr int kSwatch = 42;

class TailwindSwatch final : public QWidget
{
public:
    TailwindSwatch(const TailwindColorTable::Entry &entry, TailwindColorsView *view, QWidget *parent)
        : QWidget(parent), m_entry(entry), m_view(view)
    {
        setFixedSize(kSwatch, kSwatch);
        setCursor(Qt::PointingHandCursor);
        setToolTip(entry.name + QStringLiteral(" ") + entry.hex);
        setAccessibleName(entry.name);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.fillPath(path, TailwindColorTable::colorFromHex(m_entry.hex));
        p.setPen(QPen(TailwindColorTable::swatchBorderColor(m_entry.hex), 1));
        p.drawPath(path);
        if (m_view->copiedColorID() == m_entry.id) {
            p.fillPath(path, QColor(0, 0, 0, 89));
            const QIcon check = shellIcon(QStringLiteral("checkmark"), Qt::white);
            check.paint(&p, rect().adjusted(13, 13, -13, -13));
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        QApplication::clipboard()->setText(m_entry.hex);
        m_view->showCopiedState(m_entry.id);
    }

private:
    TailwindColorTable::Entry m_entry;
    TailwindColorsView *m_view;
};

// The shade numbers over the grid, on the control background with a line under it.
class ShadeHeader final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), SystemColors::controlBackground(palette()));
        p.fillRect(QRect(0, height() - 1, width(), 1), SystemColors::separator(palette()));
    }
};

QLabel *secondaryLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

TailwindColorsView::TailwindColorsView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new ShadeHeader(this);
    auto *headerRow = new QHBoxLayout(header);
    // The grid below loses a scroll bar's width; the header keeps the columns over it.
    headerRow->setContentsMargins(20, 8, 20 + style()->pixelMetric(QStyle::PM_ScrollBarExtent), 8);
    headerRow->setSpacing(8);
    headerRow->addStretch(1);
    headerRow->addSpacing(kLabelWidth + 16 - 8);
    for (const QString &shade : TailwindColorTable::shadeLabels()) {
        auto *label = secondaryLabel(shade, header);
        QFont caption = label->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        label->setFont(caption);
        label->setFixedWidth(kSwatch);
        label->setAlignment(Qt::AlignCenter);
        headerRow->addWidget(label);
    }
    headerRow->addStretch(1);
    layout->addWidget(header);

    QScrollArea *scroll = nullptr;
    QWidget *page = ColorToolChrome::scrollPage(&scroll, this);
    layout->addWidget(scroll, 1);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(20, 8, 20, 16);
    pageLayout->setSpacing(16);
    for (const TailwindColorTable::Family &family : TailwindColorTable::families()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        row->addStretch(1);
        auto *name = secondaryLabel(family.name, page);
        name->setFixedWidth(kLabelWidth);
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(name);
        auto *swatches = new QHBoxLayout;
        swatches->setSpacing(8);
        for (const TailwindColorTable::Entry &entry : family.entries) {
            auto *swatch = new TailwindSwatch(entry, this, page);
            m_swatches.insert(entry.id, swatch);
            swatches->addWidget(swatch);
        }
        row->addLayout(swatches);
        row->addStretch(1);
        pageLayout->addLayout(row);
    }
    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addSpacing(kLabelWidth + 16);
    auto *hint = secondaryLabel(QStringLiteral("Click a color to copy its HEX code to the clipboard."), page);
    QFont italic = hint->font();
    italic.setItalic(true);
    hint->setFont(italic);
    footer->addWidget(hint);
    footer->addStretch(1);
    pageLayout->addLayout(footer);
    pageLayout->addStretch(1);
}

QWidget *TailwindColorsView::swatch(quint64 id) const
{
    return m_swatches.value(id);
}

void TailwindColorsView::showCopiedState(quint64 id)
{
    const std::optional<quint64> previous = m_copied;
    m_copied = id;
    if (previous)
        if (QWidget *old = swatch(*previous))
            old->update();
    if (QWidget *now = swatch(id))
        now->update();
    QPointer<TailwindColorsView> self(this);
    QTimer::singleShot(1000, this, [self, id] {
        if (!self || self->m_copied != id)
            return;
        self->m_copied.reset();
        if (QWidget *w = self->swatch(id))
            w->update();
    });
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::tailwindColors,
                            [](const ToolViewArguments &, QWidget *parent) -> QWidget * {
                                return new TailwindColorsView(parent);
                            })
