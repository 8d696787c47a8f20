#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The one-line sheet that asks for a column's name: confirm is disabled while the name trimmed
// of white space is empty, and hands over the trimmed name.
class CSVColumnNameSheet final : public QDialog
{
    Q_OBJECT
public:
    CSVColumnNameSheet(const QString &title, const QString &message, const QString &confirmLabel,
                       const QString &initialText, QWidget *parent = nullptr);

    [[nodiscard]] QString name() const;
    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QPushButton *confirmButton() const { return m_confirm; }

private:
    QLineEdit *m_field;
    QPushButton *m_confirm;
};
