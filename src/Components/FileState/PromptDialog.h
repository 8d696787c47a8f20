#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

// A small window-modal question in the manner of a desktop alert: a bold title, a message and
// buttons laid out in the order given (not re-sorted by role). Escape or closing the window
// answers with the cancel button. Used by the document prompts of this folder.
class PromptDialog final : public QDialog
{
    Q_OBJECT

public:
    enum class Role { Cancel, Destructive, Normal };
    struct Button
    {
        QString text;
        Role role = Role::Normal;
    };

    PromptDialog(QWidget *parent, const QString &title, const QString &message,
                 const QList<Button> &buttons);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const;
    // In the order shown.
    [[nodiscard]] QList<QPushButton *> buttons() const { return m_buttons; }
    [[nodiscard]] QList<Role> roles() const;

    // Keeps DIALOG in step with a coordinator's presented flag: raised, MAKE opens a dialog
    // unless one is up; lowered, the dialog closes without answering.
    static void follow(QPointer<PromptDialog> &dialog, bool presented,
                       const std::function<PromptDialog *()> &make);

Q_SIGNALS:
    // Once per dialog, with the index of the chosen button.
    void answered(int index);

protected:
    void reject() override;

private:
    void answer(int index);

    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QList<QPushButton *> m_buttons;
    QList<Button> m_specs;
    bool m_answered = false;
};
