#include "Modules/Generators/DataGenerator/DataGeneratorView.h"

#include "Components/FastTextView/FastTextView.h"
#include "Components/ShellIcons.h"
#include "Modules/Generators/DataGenerator/FieldSettingsEditors.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"
#include "Settings/SettingsManager.h"
#include "Theme/Theme.h"
#include "Theme/ThemeManager.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *iconButton(const QString &symbol, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(shellIcon(symbol, parent->palette().color(QPalette::WindowText)));
    button->setIconSize(QSize(14, 14));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

} // namespace

DataGeneratorView::DataGeneratorView(const QString &windowID, const AppEnvironment *environment,
                                     QWidget *parent)
    : QWidget(parent),
      m_viewModel(new DataGeneratorViewModel(windowID, this, this)),
      m_environment(environment)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->setIconSize(QSize(16, 16));
    auto *formatLabel = new QLabel(QStringLiteral("Format"), toolbar);
    formatLabel->setContentsMargins(6, 0, 6, 0);
    toolbar->addWidget(formatLabel);
    m_formatPicker = new QComboBox(toolbar);
    m_formatPicker->setAccessibleName(QStringLiteral("Format"));
    m_formatPicker->addItem(QStringLiteral("JSON"));
    m_formatPicker->addItem(QStringLiteral("CSV"));
    toolbar->addWidget(m_formatPicker);
    QAction *copy = toolbar->addAction(
        shellIcon(QStringLiteral("icons8-file"), palette().color(QPalette::WindowText)),
        QStringLiteral("Copy"), this, [this] { m_viewModel->copy(); });
    copy->setToolTip(QStringLiteral("Copy generated content."));
    layout->addWidget(toolbar);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(m_splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    m_table = new QTableWidget(0, 5, left);
    m_table->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Name"), QStringLiteral("Type"), QString(), QString()});
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(34);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setMinimumHeight(300);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::Fixed);
    header->setSectionResizeMode(4, QHeaderView::Fixed);
    header->resizeSection(0, 30);
    header->resizeSection(3, 34);
    header->resizeSection(4, 34);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    leftLayout->addWidget(m_table, 1);

    auto *controls = new QWidget(left);
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(12, 8, 12, 8);
    m_addField = new QPushButton(QStringLiteral("Add Field"), controls);
    row->addWidget(m_addField);
    row->addStretch(1);
    auto *rowsLabel = new QLabel(QStringLiteral("Rows:"), controls);
    row->addWidget(rowsLabel);
    row->addSpacing(6);
    m_rowEntry = new QLineEdit(controls);
    m_rowEntry->setPlaceholderText(QStringLiteral("Rows"));
    m_rowEntry->setAccessibleName(QStringLiteral("Rows"));
    m_rowEntry->setAlignment(Qt::AlignRight);
    m_rowEntry->setFixedWidth(56);
    row->addWidget(m_rowEntry);
    m_stepper = new QSpinBox(controls);
    m_stepper->setRange(DataGeneratorViewModel::kMinRows, DataGeneratorViewModel::kMaxRows);
    m_stepper->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_stepper->setAccessibleName(QStringLiteral("Rows"));
    // Only the arrows show: the entry beside it holds the number.
    if (auto *text = m_stepper->findChild<QLineEdit *>())
        text->setVisible(false);
    m_stepper->setFixedWidth(m_stepper->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 6);
    row->addWidget(m_stepper);
    row->addSpacing(6);
    m_generate = new QPushButton(QStringLiteral("Generate"), controls);
    m_generate->setDefault(true);
    row->addWidget(m_generate);
    leftLayout->addWidget(controls);
    m_splitter->addWidget(left);
    layout->addWidget(m_splitter, 1);

    connect(m_addField, &QPushButton::clicked, this, [this] { m_viewModel->addField(); });
    connect(m_generate, &QPushButton::clicked, this, [this] { m_viewModel->generateData(); });
    connect(m_rowEntry, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_viewModel->updateRowCount(text); });
    connect(m_stepper, &QSpinBox::valueChanged, this, [this](int value) {
        if (value != m_viewModel->rowCount())
            m_viewModel->setRowCount(value);
    });
    connect(m_formatPicker, &QComboBox::activated, this, [this](int index) {
        m_viewModel->setOutputFormat(index == 1 ? DataGeneration::OutputFormat::csv
                                                : DataGeneration::OutputFormat::json);
    });
    connect(m_viewModel, &DataGeneratorViewModel::rowCountTextChanged, this, [this] {
        if (m_rowEntry->text() != m_viewModel->rowCountText())
            m_rowEntry->setText(m_viewModel->rowCountText());
    });
    connect(m_viewModel, &DataGeneratorViewModel::rowCountChanged, this, [this] {
        const QSignalBlocker block(m_stepper);
        m_stepper->setValue(int(m_viewModel->rowCount()));
    });
    connect(m_viewModel, &DataGeneratorViewModel::fieldsChanged, this,
            &DataGeneratorView::rebuildTable);
    connect(m_viewModel, &DataGeneratorViewModel::outputFormatChanged, this, [this] {
        m_formatPicker->setCurrentIndex(int(m_viewModel->outputFormat()));
        refreshOutputPane();
    });
    connect(m_viewModel, &DataGeneratorViewModel::textChanged, this, [this] {
        m_output->setText(m_viewModel->text());
    });
    if (m_environment && m_environment->themeManager)
        connect(m_environment->themeManager, &ThemeManager::themeChanged, this,
                &DataGeneratorView::refreshOutputPane);
    if (m_environment && m_environment->settingsManager)
        connect(m_environment->settingsManager, &SettingsManager::settingsIDChanged, this,
                &DataGeneratorView::refreshOutputPane);

    m_formatPicker->setCurrentIndex(int(m_viewModel->outputFormat()));
    m_rowEntry->setText(m_viewModel->rowCountText());
    {
        const QSignalBlocker block(m_stepper);
        m_stepper->setValue(int(m_viewModel->rowCount()));
    }
    refreshOutputPane();
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    rebuildTable();
}

QString DataGeneratorView::paneIdentity() const
{
    ThemeManager *themes = m_environment ? m_environment->themeManager : nullptr;
    SettingsManager *settings = m_environment ? m_environment->settingsManager : nullptr;
    return QString::number(int(m_viewModel->outputFormat())) + u' '
        + (themes ? themes->theme().name : Theme::light().name) + u' '
        + (settings ? settings->settingsID() : QString());
}

void DataGeneratorView::refreshOutputPane()
{
    const QString identity = paneIdentity();
    if (m_output && identity == m_outputIdentity)
        return;
    FastTextView::Options options;
    options.syntax = m_viewModel->outputFormat() == DataGeneration::OutputFormat::json
        ? QStringLiteral("json")
        : QString();
    options.isEditable = false;
    // Generated values (UUIDs, e-mail addresses) stay whole on their lines.
    options.wrapsLines = false;
    // The output reads at the size of the field table and controls beside it.
    options.sizedToInterface = true;
    auto *pane = new FastTextView(m_viewModel->text(), options,
                                  m_environment ? m_environment->themeManager : nullptr,
                                  m_environment ? m_environment->settingsManager : nullptr);
    if (m_output) {
        // The new pane takes the old one's width.
        const QList<int> sizes = m_splitter->sizes();
        m_splitter->replaceWidget(1, pane);
        m_splitter->setSizes(sizes);
    } else {
        m_splitter->addWidget(pane);
    }
    delete m_output;
    m_output = pane;
    m_outputIdentity = identity;
}

void DataGeneratorView::rebuildTable()
{
    const QList<Field> &fields = m_viewModel->fields();
    m_table->setRowCount(int(fields.size()));
    const QColor iconColor = palette().color(QPalette::WindowText);
    for (int r = 0; r < fields.size(); ++r) {
        const Field &field = fields.at(r);
        const QUuid id = field.id;

        auto *moves = new QWidget(m_table);
        auto *moveLayout = new QVBoxLayout(moves);
        moveLayout->setContentsMargins(4, 0, 0, 0);
        moveLayout->setSpacing(0);
        QToolButton *up = iconButton(QStringLiteral("chevron.up"), QStringLiteral("Move Up"), moves);
        QToolButton *down
            = iconButton(QStringLiteral("chevron.down"), QStringLiteral("Move Down"), moves);
        up->setIconSize(QSize(10, 10));
        down->setIconSize(QSize(10, 10));
        up->setFixedSize(18, 14);
        down->setFixedSize(18, 14);
        up->setEnabled(r > 0);
        down->setEnabled(r + 1 < fields.size());
        moveLayout->addWidget(up);
        moveLayout->addWidget(down);
        connect(up, &QToolButton::clicked, this, [this, id] { m_viewModel->moveFieldUp(id); });
        connect(down, &QToolButton::clicked, this, [this, id] { m_viewModel->moveFieldDown(id); });
        m_table->setCellWidget(r, 0, moves);

        auto *name = new QLineEdit(field.name, m_table);
        name->setPlaceholderText(QStringLiteral("Field name"));
        name->setFrame(false);
        name->setAttribute(Qt::WA_MacShowFocusRect, false);
        name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
        connect(name, &QLineEdit::textEdited, this,
                [this, id](const QString &text) { m_viewModel->renameField(id, text); });
        m_table->setCellWidget(r, 1, name);

        auto *typeHolder = new QWidget(m_table);
        auto *typeLayout = new QHBoxLayout(typeHolder);
        typeLayout->setContentsMargins(2, 2, 6, 2);
        auto *type = new QComboBox(typeHolder);
        type->setAccessibleName(QStringLiteral("Type"));
        for (FieldType each : FieldTypes::allCases)
            type->addItem(FieldTypes::rawValue(each));
        type->setCurrentIndex(int(field.type));
        typeLayout->addWidget(type);
        connect(type, &QComboBox::activated, this, [this, id](int index) {
            m_viewModel->setFieldType(id, FieldTypes::allCases[std::size_t(index)]);
        });
        m_table->setCellWidget(r, 2, typeHolder);

        QToolButton *gear
            = iconButton(QStringLiteral("gearshape"), QStringLiteral("Field Settings"), m_table);
        const bool hasSettings = FieldTypes::hasSettings(field.type);
        gear->setEnabled(hasSettings);
        if (!hasSettings) {
            // Drawn faint, as a control that does not apply.
            QIcon faint = shellIcon(QStringLiteral("gearshape"), [&] {
                QColor color = iconColor;
                color.setAlphaF(0.3);
                return color;
            }());
            gear->setIcon(faint);
        }
        connect(gear, &QToolButton::clicked, this, [this, id] { openSettings(id); });
        m_table->setCellWidget(r, 3, gear);

        QToolButton *trash
            = iconButton(QStringLiteral("trash"), QStringLiteral("Delete Field"), m_table);
        connect(trash, &QToolButton::clicked, this, [this, id] { m_viewModel->deleteField(id); });
        m_table->setCellWidget(r, 4, trash);
    }
    m_generate->setEnabled(m_viewModel->canGenerate());
}

void DataGeneratorView::openSettings(const QUuid &fieldID)
{
    const auto field = m_viewModel->field(fieldID);
    if (!field || !FieldTypes::hasSettings(field->type))
        return;
    delete m_popover;
    m_popover = new QFrame(this, Qt::Popup);
    m_popover->setFrameShape(QFrame::StyledPanel);
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(m_popover);
    layout->setContentsMargins(14, 14, 14, 14);
    FieldSettingsBinding binding{
        [this, fieldID] {
            const auto current = m_viewModel->field(fieldID);
            return current ? current->settings : FieldSettingsValue(FieldSettings::None{});
        },
        [this, fieldID](const FieldSettingsValue &value) {
            m_viewModel->setFieldSettings(fieldID, value);
        }};
    if (FieldSettingsEditor *editor = FieldSettingsEditor::make(field->type, binding, m_popover))
        layout->addWidget(editor);
    m_popover->setFixedWidth(250 + 28);
    m_popoverFieldID = fieldID;
    connect(m_popover, &QObject::destroyed, this, [this] {
        m_popover = nullptr;
        m_popoverFieldID = QUuid();
    });
    // Under the row's gear button.
    const int row = int(std::distance(
        m_viewModel->fields().begin(),
        std::find_if(m_viewModel->fields().begin(), m_viewModel->fields().end(),
                     [&](const Field &each) { return each.id == fieldID; })));
    QWidget *anchor = m_table->cellWidget(row, 3);
    const QPoint below = anchor ? anchor->mapToGlobal(QPoint(anchor->width() / 2 - 139, anchor->height()))
                                : mapToGlobal(QPoint(0, 0));
    m_popover->adjustSize();
    m_popover->move(below);
    m_popover->show();
}

void DataGeneratorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window coming back from the dock is no new appearance.
    if (!event->spontaneous())
        m_viewModel->screenDidAppear();
}

void DataGeneratorView::copyToClipboard(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::dataGenerator,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new DataGeneratorView(arguments.windowID,
                                                             arguments.environment, parent);
                            })
