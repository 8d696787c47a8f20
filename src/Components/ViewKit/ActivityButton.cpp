#include "Components/ViewKit/ActivityButton.h"

#include "Components/ViewKit/ActivitySpinner.h"

#include <QHBoxLayout>
#include <QLabel>

ActivityButton::ActivityButton(int spinnerSize, const QString &text, QWidget *parent)
    : QPushButton(parent), m_idleText(text)
{
    setMinimumHeight(30);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(6);
    m_spinner = new ActivitySpinner(spinnerSize, this);
    m_label = new QLabel(text, this);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addStretch(1);
    layout->addWidget(m_spinner);
    layout->addWidget(m_label);
    layout->addStretch(1);
}

void ActivityButton::showState(bool running, bool enabled)
{
    setEnabled(enabled);
    m_spinner->setSpinning(running);
    m_label->setText(running ? QStringLiteral("Stop") : m_idleText);
    m_label->setEnabled(enabled);
}
