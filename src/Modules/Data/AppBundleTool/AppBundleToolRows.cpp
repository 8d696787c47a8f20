#include "Modules/Data/AppBundleTool/AppBundleToolRows.h"

#include "Components/ShellIcons.h"
#include "Components/ViewKit/FormSectionTable.h"
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace InspectorRows {
namespace {

// A symbol in a palette-made colour, redrawn after a theme or appearance switch.
class SymbolLabel final : public QLabel
{
public:
    SymbolLabel(QString name, std::function<QColor(const QPalette &)> colorOf, QWidget *parent)
        : QLabel(parent), m_name(std::move(name)), m_colorOf(std::move(colorOf))
    {
        setFixedSize(14, 14);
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
    void draw() { setPixmap(shellPixmap(m_name, m_colorOf(palette()), 14, devicePixelRatioF())); }
    QString m_name;
    std::function<QColor(const QPalette &)> m_colorOf;
};

} // namespace

QFont scaled(const QFont &base, qreal factor, QFont::Weight weight)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

QLabel *plainLabel(const QString &text, QWidget *parent, bool selectable)
{
    auto *label = ViewExtensions::plainLabel(text, parent);
    label->setWordWrap(true);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel *secondaryLabel(const QString &text, QWidget *parent, bool selectable)
{
    auto *label = plainLabel(text, parent, selectable);
    ViewExtensions::setTextColor(label, &SystemColors::secondaryLabel);
    return label;
}

QColor warningColor(const QPalette &palette)
{
    return SystemColors::isDark(palette) ? QColor(255, 159, 10) : QColor(196, 98, 0);
}

QColor errorColor(const QPalette &palette)
{
    return SystemColors::isDark(palette) ? QColor(255, 69, 58) : QColor(215, 0, 21);
}

void follow(QLabel *label, std::function<QColor(const QPalette &)> colorOf)
{
    ViewExtensions::setTextColor(label, std::move(colorOf));
}

Section::Section(const QString &title, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(scaled(font(), 1.0, QFont::DemiBold));
    layout->addWidget(heading);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    layout->addLayout(m_rows);
}

void Section::add(QWidget *widget)
{
    m_rows->addWidget(widget);
}

QLabel *Section::addValue(const QString &label, const QString &value)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(plainLabel(label, content), 0, Qt::AlignTop);
    auto *text = plainLabel(value, content, true);
    text->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
    row->addWidget(text, 1);
    m_values.append(new FormSectionTableRow(m_values.size() % 2 == 0, content));
    return text;
}

void Section::addOptionalValue(const QString &label, const std::optional<QString> &value)
{
    if (value)
        addValue(label, *value);
}

void Section::finish()
{
    if (!m_values.isEmpty())
        m_rows->addWidget(new FormSectionTable(m_values, this));
    m_values.clear();
}

QWidget *detailRow(const QString &label, const QString &value, InspectorDetailRow::Tone tone)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *title = plainLabel(label, row);
    title->setFixedWidth(130);
    title->setFont(scaled(row->font(), 1.0, QFont::Medium));
    layout->addWidget(title, 0, Qt::AlignTop);
    auto *text = plainLabel(value, row, true);
    follow(text, tone == InspectorDetailRow::Tone::red ? &errorColor : &SystemColors::secondaryLabel);
    text->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
    layout->addWidget(text, 1);
    return row;
}

QWidget *detailTable(const QList<InspectorDetailRow> &rows)
{
    QList<FormSectionTableRow *> tableRows;
    for (const InspectorDetailRow &row : rows)
        tableRows.append(new FormSectionTableRow(tableRows.size() % 2 == 0, detailRow(row.label, row.value, row.tone)));
    return new FormSectionTable(tableRows);
}

QWidget *disclosureGroup(const QString &title, const QString &trailing, QWidget *body)
{
    auto *group = new QWidget;
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);
    auto *toggle = new QToolButton(group);
    toggle->setCheckable(true);
    toggle->setArrowType(Qt::RightArrow);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setAutoRaise(true);
    toggle->setText(title);
    auto *label = new QHBoxLayout;
    label->setSpacing(12);
    label->addWidget(toggle);
    label->addStretch(1);
    if (!trailing.isEmpty())
        label->addWidget(secondaryLabel(trailing, group, false));
    layout->addLayout(label);
    body->setParent(group);
    body->setVisible(false);
    layout->addWidget(body);
    QObject::connect(toggle, &QToolButton::toggled, body, [toggle, body](bool open) {
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        body->setVisible(open);
    });
    return group;
}

QWidget *warningLine(const QString &text, const QString &symbol)
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);
    layout->addWidget(new SymbolLabel(symbol, &warningColor, line), 0, Qt::AlignTop);
    auto *label = plainLabel(text, line, true);
    follow(label, &warningColor);
    layout->addWidget(label, 1);
    return line;
}

} // namespace InspectorRows
