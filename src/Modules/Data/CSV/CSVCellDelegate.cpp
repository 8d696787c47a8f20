#include "Modules/Data/CSV/CSVCellDelegate.h"

#include "Modules/Data/CSV/CSVEditingTextField.h"
#include "Modules/Data/CSV/CSVGridStyle.h"
#include "Modules/Data/CSV/CSVTableModel.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>

#include <optional>

CSVCellDelegate::CSVCellDelegate(QObject *parent) : QStyledItemDelegate(parent) { }

QFont CSVCellDelegate::gutterFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(10);
    return font;
}

int CSVCellDelegate::gutterWidth(qint64 rows)
{
    const int digits
        = QFontMetrics(gutterFont()).horizontalAdvance(QString::number(std::max<qint64>(rows, 1)));
    return std::max(32, digits + 14);
}

QFont CSVCellDelegate::cellFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    return font;
}

void CSVCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const auto *model = qobject_cast<const CSVTableModel *>(index.model());
    if (!model)
        return;
    painter->save();
    const QPalette &palette = option.palette;
    painter->fillRect(option.rect, palette.color(QPalette::Base));
    if (index.column() == 0) {
        // The row-action column doubles as the row-number gutter.
        painter->fillRect(option.rect, CSVGridStyle::headerBackground(palette));
        if (index.row() < model->dataRowCount()) {
            painter->setFont(gutterFont());
            QColor number = palette.color(QPalette::WindowText);
            number.setAlphaF(0.5f);
            painter->setPen(number);
            painter->drawText(option.rect.adjusted(2, 0, -6, 0), Qt::AlignVCenter | Qt::AlignRight,
                              QString::number(index.row() + 1));
        }
        if (showsInsertButton && showsInsertButton(index.row())) {
            const QPoint center = option.rect.center();
            CSVGridStyle::drawAddSymbol(
                *painter, QRectF(center.x() - 6 - 7, center.y() - 7, 14, 14), palette);
        }
        painter->restore();
        return;
    }
    if (!model->isDataCell(index)) {
        painter->restore();
        return;
    }
    const qint64 row = index.row();
    const qint64 column = index.column() - 1;
    if (isTinted && isTinted(row, column)) {
        QColor tint = CSVGridStyle::accentColor(palette);
        tint.setAlphaF(0.12f);
        painter->fillRect(option.rect, tint);
    }
    // The open field shows the value being edited; the old text under it would garble it.
    const QString text = isEditing(row, column) ? QString() : index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        const QFont font = cellFont();
        painter->setFont(font);
        painter->setPen(palette.color(QPalette::Text));
        const QRect textRect = option.rect.adjusted(CSVGridStyle::kCellPadding + 2, 0,
                                                    -CSVGridStyle::kCellPadding - 2, 0);
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width()));
    }
    painter->restore();
}

QWidget *CSVCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                       const QModelIndex &index) const
{
    auto *field = new CSVEditingTextField(parent);
    field->rowIndex = index.row();
    field->columnIndex = index.column() - 1;
    field->setFont(cellFont());
    field->installEventFilter(const_cast<CSVCellDelegate *>(this));
    const std::pair<qint64, qint64> cell {field->rowIndex, field->columnIndex};
    m_openFields.insert(cell);
    connect(field, &QLineEdit::textEdited, this, [this, field] {
        if (fieldEdited)
            fieldEdited(field);
    });
    connect(field, &QObject::destroyed, this, [this, field, cell] {
        m_openFields.remove(cell);
        if (fieldClosed)
            fieldClosed(field);
    });
    return field;
}

void CSVCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *field = qobject_cast<CSVEditingTextField *>(editor);
    if (!field)
        return;
    std::optional<QString> initial;
    if (takeInitialText)
        initial = takeInitialText(field->rowIndex, field->columnIndex);
    // Set once, when the field opens; later model updates must not overwrite what is typed.
    if (field->property("loaded").toBool())
        return;
    field->setProperty("loaded", true);
    field->setText(initial ? *initial : index.data(Qt::EditRole).toString());
    field->setCursorPosition(field->text().size());
    field->deselect();
}

void CSVCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                   const QModelIndex &index) const
{
    auto *field = qobject_cast<CSVEditingTextField *>(editor);
    if (!field || field->property("cancelled").toBool())
        return;
    model->setData(index, field->text(), Qt::EditRole);
}

void CSVCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &) const
{
    editor->setGeometry(option.rect.adjusted(CSVGridStyle::kCellPadding + 2, 1,
                                             -CSVGridStyle::kCellPadding - 2, -1));
}

void CSVCellDelegate::commitAndClose(CSVEditingTextField *field)
{
    if (!field || field->property("closed").toBool())
        return;
    field->setProperty("closed", true);
    Q_EMIT commitData(field);
    Q_EMIT closeEditor(field, QAbstractItemDelegate::NoHint);
}

void CSVCellDelegate::closeWithoutCommit(CSVEditingTextField *field)
{
    if (!field || field->property("closed").toBool())
        return;
    field->setProperty("cancelled", true);
    field->setProperty("closed", true);
    Q_EMIT closeEditor(field, QAbstractItemDelegate::RevertModelCache);
}

bool CSVCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *field = qobject_cast<CSVEditingTextField *>(object);
    if (!field)
        return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        std::optional<FieldCommand> command;
        switch (key->key()) {
        case Qt::Key_Tab:
            command
                = key->modifiers() & Qt::ShiftModifier ? FieldCommand::Backtab : FieldCommand::Tab;
            break;
        case Qt::Key_Backtab:
            command = FieldCommand::Backtab;
            break;
        case Qt::Key_Escape:
            command = FieldCommand::Cancel;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            command = FieldCommand::Commit;
            break;
        default:
            break;
        }
        if (command) {
            if (fieldCommand)
                fieldCommand(field, *command);
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // Leaving the field commits it, unless the window only lost the focus for a moment.
        if (!field->isActiveWindow() || field->property("closed").toBool())
            return false;
        if (fieldCommand)
            fieldCommand(field, FieldCommand::Commit);
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
