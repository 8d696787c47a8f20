#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QLineEdit;
class QPushButton;

// The small modal form that asks for one name (a new CSV column, a palette or colour name):
// an optional icon, a title, a message, one text field and cancel and confirm buttons, 260
// points wide, shown as a sheet (modal to its window). The text is trimmed; a blank one cannot
// be confirmed. The tool learns the result only through onConfirm, called once, before the
// sheet closes.
class TextInputSheet final : public QDialog
{
    Q_OBJECT
public:
    struct Options
    {
        QString title;
        QString message;
        QString placeholder;
        QString confirmLabel;
        QString cancelLabel;
        bool showsAppIcon = false;
        // Shown above the heading in place of the application's icon; the sheet takes it.
        QWidget *iconView = nullptr;
        QString initialText;
        std::function<void(const QString &)> onConfirm;
    };

    explicit TextInputSheet(Options options, QWidget *parent = nullptr);

    // The entered text without white space and line breaks at its ends.
    [[nodiscard]] static QString trimmed(const QString &text);

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QPushButton *confirmButton() const { return m_confirm; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_cancel; }
    [[nodiscard]] QWidget *iconSlot() const { return m_iconSlot; }

    // Confirms when the trimmed text is not empty; otherwise nothing happens. Return in the
    // field presses the confirm button, which is the default one.
    void submit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateConfirm();

    Options m_options;
    QLineEdit *m_field = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    QWidget *m_iconSlot = nullptr;
    bool m_submitted = false;
};
