#include "Components/DocumentFile/DocumentAlertDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DocumentAlertDialog::DocumentAlertDialog(QWidget *parent, const QString &title, const QString &message,
                                         QList<Button> buttons, int defaultButton)
    : QDialog(parent), m_title(title), m_message(message), m_buttons(std::move(buttons))
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);

    auto *layout = new QVBoxLayout(this);
    auto *titleLabel = new QLabel(title, this);
    QFont titleFont = titleLabel->font();
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    titleLabel->setObjectName(QStringLiteral("title"));
    auto *messageLabel = new QLabel(message, this);
    messageLabel->setWordWrap(true);
    messageLabel->setObjectName(QStringLiteral("message"));
    layout->addWidget(titleLabel);
    layout->addWidget(messageLabel);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        const Button &button = m_buttons[i];
        auto *push = new QPushButton(button.text, this);
        push->setAutoDefault(false);
        if (button.role == Role::Destructive) {
            QPalette palette = push->palette();
            palette.setColor(QPalette::ButtonText, QColor(0xc0, 0x1c, 0x28));
            push->setPalette(palette);
        }
        if (i == defaultButton)
            push->setDefault(true);
        connect(push, &QPushButton::clicked, this, [this, i] { choose(static_cast<int>(i)); });
        row->addWidget(push);
        m_pushButtons.append(push);
    }
    layout->addLayout(row);
}

QStringList DocumentAlertDialog::buttonTexts() const
{
    QStringList texts;
    for (const Button &button : m_buttons)
        texts.append(button.text);
    return texts;
}

bool DocumentAlertDialog::clickButton(const QString &text)
{
    for (QPushButton *push : m_pushButtons) {
        if (push->text() == text) {
            push->click();
            return true;
        }
    }
    return false;
}

void DocumentAlertDialog::dismiss()
{
    m_answered = true;
    close();
}

void DocumentAlertDialog::reject()
{
    if (m_answered) {
        QDialog::reject();
        return;
    }
    // Escape or closing the window is the cancel button.
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].role == Role::Cancel) {
            choose(static_cast<int>(i));
            return;
        }
    }
    QDialog::reject();
}

void DocumentAlertDialog::choose(int index)
{
    if (m_answered)
        return;
    m_answered = true;
    const std::function<void()> action = m_buttons[index].action;
    done(index);
    if (action)
        action();
}
