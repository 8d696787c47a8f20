#pragma once

#include <QStyledItemDelegate>

#include <QSet>

#include <functional>
#include <utility>

class CSVEditingTextField;

// Paints the grid's cells (monospaced text, the selection tint, the insert-row button) and
// edits a data cell in a CSVEditingTextField. Tab, Shift-Tab, Escape and Return in the field are
// handed to the grid, which decides what comes next. Main thread.
class CSVCellDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CSVCellDelegate(QObject *parent = nullptr);

    std::function<bool(qint64 row, qint64 column)> isTinted;
    std::function<bool(int tableRow)> showsInsertButton;
    // The text a field starts with instead of the cell's (a typed character), taken once.
    std::function<std::optional<QString>(qint64 row, qint64 column)> takeInitialText;
    enum class FieldCommand { Tab, Backtab, Cancel, Commit };
    std::function<void(CSVEditingTextField *, FieldCommand)> fieldCommand;
    std::function<void(CSVEditingTextField *)> fieldEdited;
    std::function<void(CSVEditingTextField *)> fieldClosed;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Whether a field is open over the cell at ROW, COLUMN.
    [[nodiscard]] bool isEditing(qint64 row, qint64 column) const
    {
        return m_openFields.contains({row, column});
    }

    // The row-action column's width: 32 points, or wider when the row numbers need it.
    [[nodiscard]] static int gutterWidth(qint64 rows);

    // Commits the field's text and closes it (Return, Tab, the end of editing).
    void commitAndClose(CSVEditingTextField *field);
    // Closes the field without committing (Escape).
    void closeWithoutCommit(CSVEditingTextField *field);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    [[nodiscard]] static QFont cellFont();
    [[nodiscard]] static QFont gutterFont();

    // The cells with an open field (row, column); their text is the field's to show.
    mutable QSet<std::pair<qint64, qint64>> m_openFields;
};
