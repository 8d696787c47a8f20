#pragma once

#include <QDialog>
#include <QList>

#include <functional>

class QPushButton;

// The alert the document prompts show: a title, a message and buttons laid out left to right
// in the order they are given. The cancel button answers Escape; a destructive button is drawn
// as one. Window-modal to its parent, shown without blocking.
class DocumentAlertDialog final : public QDialog
{
    Q_OBJECT
public:
    enum class Role { Plain, Cancel, Destructive };
    struct Button
    {
        QString text;
        Role role = Role::Plain;
        std::function<void()> action;
    };

    DocumentAlertDialog(QWidget *parent, const QString &title, const QString &message, QList<Button> buttons,
                        int defaultButton);

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] QStringList buttonTexts() const;
    [[nodiscard]] QList<QPushButton *> buttons() const { return m_pushButtons; }
    // Clicks the button with TEXT, as the user would.
    bool clickButton(const QString &text);
    // Closes the alert without answering it (its coordinator stopped asking).
    void dismiss();

protected:
    void reject() override;

private:
    void choose(int index);

    QString m_title;
    QString m_message;
    QList<Button> m_buttons;
    QList<QPushButton *> m_pushButtons;
    bool m_answered = false;
};
