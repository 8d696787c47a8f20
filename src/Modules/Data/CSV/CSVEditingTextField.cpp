#include "Modules/Data/CSV/CSVEditingTextField.h"

CSVEditingTextField::CSVEditingTextField(QWidget *parent) : CSVEditingTextField(QString(), parent)
{ }

CSVEditingTextField::CSVEditingTextField(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
}
