#include "Components/FileState/PromptDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PromptDialog::PromptDialog(QWidget *parent, const QString &title, const QString &message,
                           const QList<Button> &buttons)
    : QDialog(parent ? parent->window() : nullptr), m_specs(buttons)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("promptTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setWordWrap(true);
    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("promptMessage"));
    m_message->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addWidget(m_message);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        auto *button = new QPushButton(buttons[i].text, this);
        // Return takes the plain answer, never the destructive or the cancelling one.
        button->setAutoDefault(buttons[i].role == Role::Normal);
        button->setDefault(buttons[i].role == Role::Normal);
        const int index = static_cast<int>(i);
        connect(button, &QPushButton::clicked, this, [this, index] { answer(index); });
        row->addWidget(button);
        m_buttons.append(button);
    }
    layout->addLayout(row);
}

QString PromptDialog::title() const
{
    return m_title->text();
}

QString PromptDialog::message() const
{
    return m_message->text();
}

QList<PromptDialog::Role> PromptDialog::roles() const
{
    QList<Role> result;
    for (const auto &spec : m_specs)
        result.append(spec.role);
    return result;
}

void PromptDialog::reject()
{
    for (qsizetype i = 0; i < m_specs.size(); ++i) {
        if (m_specs[i].role == Role::Cancel) {
            answer(static_cast<int>(i));
            return;
        }
    }
    QDialog::reject();
}

void PromptDialog::answer(int index)
{
    if (m_answered)
        return;
    m_answered = true;
    hide();
    Q_EMIT answered(index);
}

void PromptDialog::follow(QPointer<PromptDialog> &dialog, bool presented,
                          const std::function<PromptDialog *()> &make)
{
    if (!presented) {
        if (PromptDialog *open = dialog.data()) {
            dialog = nullptr;
            open->hide();
            open->deleteLater();
        }
        return;
    }
    if (dialog)
        return;
    dialog = make();
    dialog->open();
}
