#include "Extensions/ViewExtensions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>
#include <QPalette>
#include <QWidget>

namespace ViewExtensions {

void setForegroundColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::ButtonText, color);
        palette.setColor(group, QPalette::Text, color);
    }
    widget->setPalette(palette);
}

QFrame *horizontalDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    divider->setForegroundRole(QPalette::Mid);
    return divider;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel *sectionHeader(const QString &title, bool isFirst, QWidget *parent)
{
    QLabel *header = plainLabel(title, parent);
    QFont font = header->font();
    font.setWeight(QFont::DemiBold);
    header->setFont(font);
    header->setContentsMargins(4, isFirst ? 0 : 14, 0, 2);
    return header;
}

ToolPage makeToolPage(QWidget *view)
{
    ToolPage page;
    page.root = new QVBoxLayout(view);
    page.root->setContentsMargins(0, 0, 0, 0);
    page.root->setSpacing(0);
    auto *toolbar = new QToolBar(view);
    page.bar = new QWidget(toolbar);
    page.bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    page.items = new QHBoxLayout(page.bar);
    page.items->setContentsMargins(4, 0, 4, 0);
    page.items->setSpacing(4);
    toolbar->addWidget(page.bar);
    page.root->addWidget(toolbar);
    return page;
}

} // namespace ViewExtensions
