#include "Modules/Data/URLEditor/URLEditorView.h"

#include "Components/ShellIcons.h"
#include "Modules/Data/URLEditor/URLQueryTableModel.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/SystemColors.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QPainter>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

void setTextIfDifferent(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

QString roundedFrameStyle(const QString &name, const QPalette &palette, int radius)
{
    return QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
        .arg(name, palette.color(QPalette::Base).name(), SystemColors::separator(palette).name(QColor::HexArgb))
        .arg(radius);
}

// The query cells: an edit goes into the URL with every keystroke, an empty cell shows what
// belongs in it, and the delete column draws its mark; all in the palette's colours at the
// time they paint.
class QueryCellDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setFrame(false);
            line->setPlaceholderText(placeholder(index));
            connect(line, &QLineEdit::textEdited, this,
                    [self = const_cast<QueryCellDelegate *>(this), line] { Q_EMIT self->commitData(line); });
        }
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The text the editor itself just committed comes back: the caret stays where it is.
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && line->text() == index.data(Qt::EditRole).toString())
            return;
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        if (index.column() == URLQueryTableModel::deleteColumn) {
            item.text.clear();
            QStyledItemDelegate::paint(painter, item, QModelIndex());
            QRect mark(0, 0, 10, 10);
            mark.moveCenter(option.rect.center());
            shellIcon(QStringLiteral("xmark"), option.palette.color(QPalette::Text)).paint(painter, mark);
            return;
        }
        if (item.text.isEmpty()) {
            item.text = placeholder(index);
            item.palette.setColor(QPalette::Text, option.palette.color(QPalette::PlaceholderText));
        }
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    }

private:
    static QString placeholder(const QModelIndex &index)
    {
        return index.column() == URLQueryTableModel::nameColumn ? QStringLiteral("name") : QStringLiteral("value");
    }
};

constexpr int kVisibleQueryRows = 10;

} // namespace

URLEditorView::URLEditorView(const QString &windowID, QWidget *parent)
    : QWidget(parent),
      m_model(new URLFormModel(this)),
      m_storageKey(QStringLiteral("urlEditor.") + windowID + QStringLiteral(".rawURL"))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);

    auto *canvas = new QWidget(scroll);
    auto *centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(20, 20, 20, 20);
    auto *column = new QWidget(canvas);
    column->setFixedWidth(contentWidth);
    centring->addStretch(1);
    centring->addWidget(column, 0, Qt::AlignTop);
    centring->addStretch(1);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    stack->addWidget(buildURLSection());
    m_dividers.append(divider(column));
    stack->addWidget(m_dividers.last());
    m_errorRow = new QWidget(column);
    auto *errorLayout = new QHBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(6);
    m_errorIcon = new QLabel(m_errorRow);
    m_errorIcon->setPixmap(shellIcon(QStringLiteral("exclamationmark.triangle.fill"), Qt::red).pixmap(14, 14));
    m_error = new QLabel(m_errorRow);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, QColor(0xd7, 0x26, 0x1e));
    m_error->setPalette(red);
    errorLayout->addWidget(m_errorIcon);
    errorLayout->addWidget(m_error, 1);
    stack->addWidget(m_errorRow);
    stack->addWidget(buildComponents());
    stack->addWidget(buildQueryTable());
    stack->addStretch(1);
    scroll->setWidget(canvas);

    connect(m_model, &URLFormModel::rawURLChanged, this, [this] {
        syncRaw();
        if (m_appeared)
            UserDefaults::standard().setString(m_storageKey, m_model->rawURL());
    });
    connect(m_model, &URLFormModel::componentsChanged, this, &URLEditorView::syncFields);
    connect(m_model, &URLFormModel::errorMessageChanged, this, &URLEditorView::syncError);
    NotificationCenter::defaultCenter().addObserver(
        Notifications::setURLEditorInput, this, [this](const NotificationCenter::Notification &note) {
            if (note.object.typeId() != QMetaType::QString)
                return;
            // Any web page can offer a link: one beyond the bound is not even laid out.
            const QString url = note.object.toString();
            if (url.size() > URLFormModel::maxURLLength)
                m_model->refuseOverlongLink();
            else
                m_model->updateFromRaw(url);
        });
    connect(m_tableModel, &QAbstractItemModel::modelReset, this, &URLEditorView::syncRows);
    restyle();
    syncRaw();
    syncFields();
    syncRows();
    syncError();
}

QWidget *URLEditorView::buildURLSection()
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new QLabel(QStringLiteral("URL"), section));
    m_copy = new QToolButton(section);
    m_copy->setAutoRaise(true);
    m_copy->setIconSize(QSize(12, 12));
    m_copy->setFixedSize(18, 18);
    m_copy->setToolTip(QStringLiteral("Copy URL."));
    connect(m_copy, &QToolButton::clicked, this, &URLEditorView::copyURL);
    header->addWidget(m_copy);
    header->addStretch(1);
    layout->addLayout(header);

    m_raw = new QPlainTextEdit(section);
    m_raw->setObjectName(QStringLiteral("urlRawEditor"));
    m_raw->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_raw->setMinimumHeight(96);
    // A URL has few break opportunities: a long one breaks at the edge, which also keeps the
    // layout of a link of many kilobytes quick.
    m_raw->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_raw->setFrameShape(QFrame::NoFrame);
    connect(m_raw, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_raw->toPlainText();
        if (text != m_model->rawURL())
            m_model->updateFromRaw(text);
    });
    layout->addWidget(m_raw);
    return section;
}

QWidget *URLEditorView::buildComponents()
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(sectionTitle(QStringLiteral("Components"), section));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    const struct
    {
        const char *label;
        const char *placeholder;
        URLComponentField field;
    } rows[] = {
        {"Protocol", "https", URLComponentField::scheme},
        {"Host", "docs.example.com", URLComponentField::host},
        {"Port", "443", URLComponentField::port},
        {"Path", "/docs/index.html", URLComponentField::path},
        {"Fragment", "section-1", URLComponentField::fragment},
    };
    int row = 0;
    for (const auto &entry : rows) {
        auto *label = new QLabel(QString::fromUtf8(entry.label), section);
        m_secondaryLabels.append(label);
        auto *edit = new QLineEdit(section);
        edit->setPlaceholderText(QString::fromUtf8(entry.placeholder));
        edit->setAccessibleName(label->text());
        const URLComponentField field = entry.field;
        connect(edit, &QLineEdit::textEdited, this,
                [this, field](const QString &text) { m_model->updateStringComponent(field, text); });
        m_fields[std::size_t(field)] = edit;
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    return section;
}

QWidget *URLEditorView::buildQueryTable()
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(sectionTitle(QStringLiteral("Query Parameters"), section));

    m_tableModel = new URLQueryTableModel(m_model, this);
    m_table = new QTableView(section);
    m_table->setObjectName(QStringLiteral("urlQueryTable"));
    m_table->setModel(m_tableModel);
    m_table->setItemDelegate(new QueryCellDelegate(m_table));
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(URLQueryTableModel::nameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(URLQueryTableModel::valueColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(URLQueryTableModel::deleteColumn, QHeaderView::Fixed);
    header->resizeSection(URLQueryTableModel::deleteColumn, 28);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    // Queued: the row goes with the click that deletes it.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == URLQueryTableModel::deleteColumn)
            QMetaObject::invokeMethod(
                this, [this, row = index.row()] { m_tableModel->removeRowAt(row); }, Qt::QueuedConnection);
    });
    layout->addWidget(m_table);
    m_emptyTable = new QLabel(QStringLiteral("No query parameters."), section);
    m_emptyTable->setContentsMargins(10, 4, 10, 4);
    m_secondaryLabels.append(m_emptyTable);
    layout->addWidget(m_emptyTable);

    m_add = new QPushButton(QStringLiteral("Add Query Parameter"), section);
    connect(m_add, &QPushButton::clicked, m_model, &URLFormModel::addQueryItem);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_add);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    return section;
}

void URLEditorView::syncRaw()
{
    if (m_raw->toPlainText() != m_model->rawURL()) {
        const QSignalBlocker blocker(m_raw);
        m_raw->setPlainText(m_model->rawURL());
        m_raw->moveCursor(QTextCursor::End);
    }
    m_copy->setEnabled(!m_model->rawURL().isEmpty());
}

void URLEditorView::syncFields()
{
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        setTextIfDifferent(m_fields[i], m_model->component(URLComponentField(i)));
}

void URLEditorView::syncRows()
{
    // The table scrolls its own rows; the page shows up to ten of them.
    const int rows = m_tableModel->rowCount();
    const int visible = std::clamp(rows, 1, kVisibleQueryRows);
    const int frame = 2 * m_table->frameWidth();
    m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height()
                            + visible * m_table->verticalHeader()->defaultSectionSize() + frame);
    m_emptyTable->setVisible(rows == 0);
}

void URLEditorView::syncError()
{
    m_error->setText(m_model->errorMessage());
    m_errorRow->setVisible(!m_model->errorMessage().isEmpty());
}

void URLEditorView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void URLEditorView::restyle()
{
    const QPalette current = palette();
    m_copy->setIcon(shellIcon(QStringLiteral("doc.on.doc"), current.color(QPalette::WindowText)));
    m_raw->setStyleSheet(roundedFrameStyle(m_raw->objectName(), current, 6)
                         + QStringLiteral(" #urlRawEditor { padding: 4px; }"));
    for (QLabel *label : std::as_const(m_secondaryLabels)) {
        QPalette secondary = label->palette();
        secondary.setColor(QPalette::WindowText, SystemColors::secondaryLabel(current));
        label->setPalette(secondary);
    }
    for (QFrame *line : std::as_const(m_dividers)) {
        QPalette separator = line->palette();
        separator.setColor(QPalette::WindowText, SystemColors::separator(current));
        line->setPalette(separator);
    }
}

void URLEditorView::copyURL()
{
    if (m_model->rawURL().isEmpty())
        return;
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_model->rawURL());
}

void URLEditorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_appeared = false;
    m_model->updateFromRaw(UserDefaults::standard().string(m_storageKey).value_or(QString()));
    m_appeared = true;
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::urlEditor,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new URLEditorView(arguments.windowID, parent);
                            })
