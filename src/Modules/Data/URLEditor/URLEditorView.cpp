#include "Modules/Data/URLEditor/URLEditorView.h"

#include "Components/ShellIcons.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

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
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, SystemColors::separator(parent->palette()));
    line->setPalette(palette);
    return line;
}

void setSecondary(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, SystemColors::secondaryLabel(widget->palette()));
    widget->setPalette(palette);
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
    stack->addWidget(divider(column));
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
    connect(m_model, &URLFormModel::queryItemsChanged, this, &URLEditorView::syncRows);
    connect(m_model, &URLFormModel::errorMessageChanged, this, &URLEditorView::syncError);
    NotificationCenter::defaultCenter().addObserver(
        Notifications::setURLEditorInput, this, [this](const NotificationCenter::Notification &note) {
            if (note.object.typeId() == QMetaType::QString)
                m_model->updateFromRaw(note.object.toString());
        });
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
    m_copy->setIcon(shellIcon(QStringLiteral("doc.on.doc"), palette().color(QPalette::WindowText)));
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
    m_raw->setFrameShape(QFrame::NoFrame);
    m_raw->setStyleSheet(roundedFrameStyle(m_raw->objectName(), palette(), 6)
                         + QStringLiteral(" #urlRawEditor { padding: 4px; }"));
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
        setSecondary(label);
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

    auto *table = new QFrame(section);
    table->setObjectName(QStringLiteral("urlQueryTable"));
    table->setStyleSheet(roundedFrameStyle(table->objectName(), palette(), 8));
    auto *tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(1, 1, 1, 1);
    tableLayout->setSpacing(0);
    auto *header = new QWidget(table);
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, SystemColors::controlBackground(palette()));
    header->setPalette(headerPalette);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(10, 6, 10, 6);
    headerLayout->setSpacing(8);
    for (const char *title : {"Name", "Value"}) {
        auto *label = new QLabel(QString::fromUtf8(title), header);
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        label->setFont(font);
        setSecondary(label);
        headerLayout->addWidget(label, 1);
    }
    headerLayout->addSpacing(28);
    tableLayout->addWidget(header);
    tableLayout->addWidget(divider(table));
    auto *rows = new QWidget(table);
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    tableLayout->addWidget(rows);
    m_emptyTable = new QLabel(QStringLiteral("No query parameters."), table);
    m_emptyTable->setContentsMargins(10, 10, 10, 10);
    setSecondary(m_emptyTable);
    tableLayout->addWidget(m_emptyTable);
    layout->addWidget(table);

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
    const QList<URLQueryParameter> &items = m_model->queryItems();
    bool sameRows = items.size() == m_rows.size();
    for (qsizetype i = 0; sameRows && i < items.size(); ++i)
        sameRows = items[i].id == m_rows[i].id;
    if (!sameRows) {
        // New identities: the rows are made anew (a parse, an added or removed row).
        for (const RowWidgets &row : m_rows)
            delete row.row;
        m_rows.clear();
        for (const URLQueryParameter &item : items) {
            auto *row = new QWidget;
            auto *rowLayout = new QVBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(0);
            auto *fields = new QHBoxLayout;
            fields->setContentsMargins(10, 6, 10, 6);
            fields->setSpacing(8);
            auto *name = new QLineEdit(row);
            name->setPlaceholderText(QStringLiteral("name"));
            name->setFrame(false);
            auto *value = new QLineEdit(row);
            value->setPlaceholderText(QStringLiteral("value"));
            value->setFrame(false);
            for (QLineEdit *edit : {name, value}) {
                QPalette palette = edit->palette();
                palette.setColor(QPalette::Base, Qt::transparent);
                edit->setPalette(palette);
            }
            auto *remove = new QToolButton(row);
            remove->setAutoRaise(true);
            remove->setIcon(shellIcon(QStringLiteral("xmark"), palette().color(QPalette::WindowText)));
            remove->setIconSize(QSize(10, 10));
            remove->setFixedWidth(28);
            remove->setToolTip(QStringLiteral("Delete query parameter."));
            const URLQueryParameter key = item;
            connect(name, &QLineEdit::textEdited, this,
                    [this, key](const QString &text) { m_model->updateQueryItem(key, text, std::nullopt); });
            connect(value, &QLineEdit::textEdited, this,
                    [this, key](const QString &text) { m_model->updateQueryItem(key, std::nullopt, text); });
            // Queued: the button goes with its row.
            connect(remove, &QToolButton::clicked, this,
                    [this, key] { m_model->removeQueryItem(key); }, Qt::QueuedConnection);
            fields->addWidget(name, 1);
            fields->addWidget(value, 1);
            fields->addWidget(remove);
            rowLayout->addLayout(fields);
            QFrame *line = divider(row);
            rowLayout->addWidget(line);
            m_rowsLayout->addWidget(row);
            m_rows.append(RowWidgets {item.id, row, name, value, line});
        }
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        setTextIfDifferent(m_rows[i].name, items[i].name);
        setTextIfDifferent(m_rows[i].value, items[i].value);
        m_rows[i].divider->setVisible(i + 1 < items.size());
    }
    m_emptyTable->setVisible(items.isEmpty());
}

void URLEditorView::syncError()
{
    m_error->setText(m_model->errorMessage());
    m_errorRow->setVisible(!m_model->errorMessage().isEmpty());
}

QList<std::pair<QLineEdit *, QLineEdit *>> URLEditorView::rowFields() const
{
    QList<std::pair<QLineEdit *, QLineEdit *>> fields;
    for (const RowWidgets &row : m_rows)
        fields.append(std::make_pair(row.name, row.value));
    return fields;
}

int URLEditorView::rowDividerCount() const
{
    int count = 0;
    for (const RowWidgets &row : m_rows)
        count += row.divider->isVisibleTo(row.row) ? 1 : 0;
    return count;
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
