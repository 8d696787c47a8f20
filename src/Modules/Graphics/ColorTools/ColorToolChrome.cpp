#include "Modules/Graphics/ColorTools/ColorToolChrome.h"

#include <QScrollArea>
#include <QToolBar>

namespace ColorToolChrome {

QToolBar *trailingToolbar(QWidget *parent)
{
    auto *toolbar = new QToolBar(parent);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->setIconSize(QSize(16, 16));
    auto *spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    return toolbar;
}

QWidget *scrollPage(QScrollArea **scroll, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(area);
    area->setWidget(page);
    *scroll = area;
    return page;
}

} // namespace ColorToolChrome
