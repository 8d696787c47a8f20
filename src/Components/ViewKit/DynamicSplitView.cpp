#include "Components/ViewKit/DynamicSplitView.h"

#include "Components/ViewKit/ManualVSplit.h"

#include <QVBoxLayout>

DynamicSplitView::DynamicSplitView(bool isVertical, QWidget *first, QWidget *second, QWidget *parent)
    : QWidget(parent), m_isVertical(isVertical), m_first(first), m_second(second)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

double DynamicSplitView::fraction() const
{
    return m_externalFraction.value_or(m_internalFraction);
}

void DynamicSplitView::bindFraction(double fraction, std::function<void(double)> onChange)
{
    m_externalFraction = fraction;
    m_onExternalChange = std::move(onChange);
    m_split->setFraction(fraction);
}

void DynamicSplitView::setFraction(double fraction)
{
    if (m_externalFraction)
        m_externalFraction = fraction;
    else
        m_internalFraction = fraction;
    m_split->setFraction(fraction);
}

void DynamicSplitView::setVertical(bool isVertical)
{
    if (isVertical == m_isVertical)
        return;
    m_isVertical = isVertical;
    rebuild();
}

void DynamicSplitView::rebuild()
{
    if (m_split) {
        m_split->releasePanes();
        delete m_split;
    }
    if (m_isVertical)
        m_split = new ManualVSplit(m_first, m_second, fraction(), this);
    else
        m_split = new ManualHSplit(m_first, m_second, fraction(), this);
    m_split->onFractionChange = [this](double value) {
        if (m_externalFraction) {
            m_externalFraction = value;
            if (m_onExternalChange)
                m_onExternalChange(value);
        } else {
            m_internalFraction = value;
        }
    };
    layout()->addWidget(m_split);
    for (QWidget *pane : {m_first.data(), m_second.data()})
        if (pane)
            pane->show();
}
