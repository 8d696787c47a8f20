#pragma once

#include <QLineEdit>

// The text field of the data cell being edited: no frame, no margins, a clear background, so
// the text stays where the cell drew it. ROW and COLUMN are the data coordinate it edits.
class CSVEditingTextField final : public QLineEdit
{
    Q_OBJECT
public:
    explicit CSVEditingTextField(QWidget *parent = nullptr);
    explicit CSVEditingTextField(const QString &text, QWidget *parent = nullptr);

    qint64 rowIndex = 0;
    qint64 columnIndex = 0;
};
