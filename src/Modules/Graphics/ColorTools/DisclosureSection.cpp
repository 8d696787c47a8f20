#include "Modules/Graphics/ColorTools/DisclosureSection.h"
#include "Extensions/ViewExtensions.h"

#include <QToolButton>
#include <QVBoxLayout>

DisclosureSection::DisclosureSection(const QString &title, QWidget *content, QWidget *parent)
    : QWidget(parent), m_title(new QToolButton(this)), m_content(content)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_title->setText(title);
    m_title->setCheckable(true);
    m_title->setChecked(true);
    m_title->setAutoRaise(true);
    // A heading, not a button: no pressed look while open.
    ViewExtensions::setFollowingStyleSheet(
        m_title, QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px 0px; }"));
    m_title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_title->setArrowType(Qt::DownArrow);
    QFont font = m_title->font();
    font.setBold(true);
    m_title->setFont(font);
    m_title->setAccessibleName(title);
    layout->addWidget(m_title, 0, Qt::AlignLeft);
    content->setParent(this);
    layout->addWidget(content);
    connect(m_title, &QToolButton::toggled, this, [this](bool expanded) {
        m_title->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
        m_content->setVisible(expanded);
        Q_EMIT toggled(expanded);
    });
}

bool DisclosureSection::isExpanded() const
{
    return m_title->isChecked();
}

void DisclosureSection::setExpanded(bool expanded)
{
    if (expanded == isExpanded())
        return;
    const QSignalBlocker blocker(m_title);
    m_title->setChecked(expanded);
    m_title->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(expanded);
}
