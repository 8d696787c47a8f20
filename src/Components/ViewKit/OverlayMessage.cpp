#include "Components/ViewKit/OverlayMessage.h"

#include "Components/ViewKit/CenteredMessageView.h"
#include "Extensions/SystemColors.h"

#include <QGridLayout>

OverlayMessagePane::OverlayMessagePane(QWidget *parent) : QWidget(parent), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
}

void OverlayMessagePane::setContent(QWidget *content)
{
    delete m_content;
    m_content = content;
    if (m_content) {
        m_grid->addWidget(m_content, 0, 0);
        m_content->setVisible(!(m_hidesContent && m_message));
    }
    if (m_message)
        m_message->raise();
}

void OverlayMessagePane::setMessage(const std::optional<QString> &title, const std::optional<QString> &systemIcon)
{
    if (m_message && (!title || *title != m_title || systemIcon != m_icon)) {
        delete m_message;
        m_message = nullptr;
        m_title.clear();
    }
    if (title && !m_message) {
        m_message = new CenteredMessageView(*title, systemIcon, std::nullopt,
                                            SystemColors::controlBackground(palette()), nullptr, this);
        m_message->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_grid->addWidget(m_message, 0, 0);
        m_message->raise();
        m_title = *title;
        m_icon = systemIcon;
    }
    if (m_content)
        m_content->setVisible(!(m_hidesContent && m_message));
}
