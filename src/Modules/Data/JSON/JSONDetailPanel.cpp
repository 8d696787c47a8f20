#include "Modules/Data/JSON/JSONDetailPanel.h"
#include "Extensions/ViewExtensions.h"

#include "Components/PaletteIcons.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using ValueType = JSONInspectorModel::ValueType;

namespace {

constexpr ValueType kTypes[] = {ValueType::string, ValueType::number, ValueType::boolean, ValueType::null};

QLabel *rowLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    font.setPointSizeF(font.pointSizeF() * 0.92);
    label->setFont(font);
    return label;
}

QLabel *selectableValue(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

// A row of checkable buttons standing for a segmented control.
QWidget *segmented(const QStringList &titles, QButtonGroup *group, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new QToolButton(box);
        button->setText(titles[i]);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setFixedHeight(24);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    group->setExclusive(true);
    return box;
}

void styleBox(QPlainTextEdit *edit)
{
    ViewExtensions::setFollowingStyleSheet(edit, QStringLiteral("QPlainTextEdit { border: 1px solid palette(mid); "
                                                                "border-radius: 6px; padding: 8px; background: palette(base); }"));
}

} // namespace

JSONInspectorPanel::JSONInspectorPanel(const JSONInspectorEntry &entry, JSONInspectorModel::Actions actions,
                                       std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("jsonInspectorPanel"));
    m_model = new JSONInspectorModel(entry, std::move(actions), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(6, 6, 6, 6);
    auto *title = new QLabel(QStringLiteral("Value Editor"), header);
    headerLayout->addWidget(title, 1);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("inspectorClose"));
    close->setAutoRaise(true);
    PaletteIcons::follow(close, QStringLiteral("xmark"), QPalette::PlaceholderText);
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    headerLayout->addWidget(close);
    layout->addWidget(header);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    auto *grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    grid->setColumnStretch(1, 1);

    grid->addWidget(rowLabel(QStringLiteral("Key"), content), 0, 0, Qt::AlignLeft | Qt::AlignTop);
    m_keyValue = selectableValue(content);
    grid->addWidget(m_keyValue, 0, 1);

    grid->addWidget(rowLabel(QStringLiteral("Path"), content), 1, 0, Qt::AlignLeft | Qt::AlignTop);
    auto *pathRow = new QWidget(content);
    auto *pathLayout = new QHBoxLayout(pathRow);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    pathLayout->setSpacing(4);
    m_pathValue = selectableValue(pathRow);
    pathLayout->addWidget(m_pathValue, 1);
    auto *copyPath = new QToolButton(pathRow);
    copyPath->setObjectName(QStringLiteral("copyPath"));
    copyPath->setAutoRaise(true);
    copyPath->setToolTip(QStringLiteral("Copy path."));
    PaletteIcons::follow(copyPath, QStringLiteral("doc.on.doc"), QPalette::Text);
    copyPath->setIconSize(QSize(12, 12));
    connect(copyPath, &QToolButton::clicked, this, &JSONInspectorPanel::copyPathToClipboard);
    pathLayout->addWidget(copyPath);
    grid->addWidget(pathRow, 1, 1);

    m_typeLabel = rowLabel(QStringLiteral("Type"), content);
    grid->addWidget(m_typeLabel, 2, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto *typeCell = new QWidget(content);
    auto *typeLayout = new QVBoxLayout(typeCell);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    m_typeText = selectableValue(typeCell);
    m_typeText->setFixedHeight(24);
    typeLayout->addWidget(m_typeText);
    m_typeButtons = new QButtonGroup(this);
    QStringList typeTitles;
    for (ValueType type : kTypes)
        typeTitles.append(JSONInspectorModel::rawValue(type));
    m_typeControl = segmented(typeTitles, m_typeButtons, typeCell);
    typeLayout->addWidget(m_typeControl);
    grid->addWidget(typeCell, 2, 1);
    connect(m_typeButtons, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_refreshing)
            m_model->setSelectedType(kTypes[id]);
    });

    m_valueLabel = rowLabel(QStringLiteral("Value"), content);
    m_valueLabel->setContentsMargins(0, 5, 0, 0);
    grid->addWidget(m_valueLabel, 3, 0, Qt::AlignLeft | Qt::AlignTop);
    auto *valueCell = new QWidget(content);
    auto *valueLayout = new QVBoxLayout(valueCell);
    valueLayout->setContentsMargins(0, 0, 0, 0);
    m_preview = new QPlainTextEdit(valueCell);
    m_preview->setReadOnly(true);
    m_preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_preview->setFixedHeight(160);
    styleBox(m_preview);
    valueLayout->addWidget(m_preview);

    m_valueEditors = new QStackedWidget(valueCell);
    m_stringEditor = new QPlainTextEdit(m_valueEditors);
    m_stringEditor->setMinimumHeight(160);
    styleBox(m_stringEditor);
    connect(m_stringEditor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_refreshing)
            m_model->setPrimitiveValue(m_stringEditor->toPlainText());
    });
    m_valueEditors->addWidget(m_stringEditor);
    m_numberField = new QLineEdit(m_valueEditors);
    m_numberField->setPlaceholderText(QStringLiteral("Value"));
    m_numberField->setFixedHeight(24);
    connect(m_numberField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model->setNumberDraft(parseNumber(text));
    });
    auto *numberPage = new QWidget(m_valueEditors);
    auto *numberLayout = new QVBoxLayout(numberPage);
    numberLayout->setContentsMargins(0, 0, 0, 0);
    numberLayout->addWidget(m_numberField);
    numberLayout->addStretch(1);
    m_valueEditors->addWidget(numberPage);
    m_boolButtons = new QButtonGroup(this);
    auto *boolPage = new QWidget(m_valueEditors);
    auto *boolLayout = new QVBoxLayout(boolPage);
    boolLayout->setContentsMargins(0, 0, 0, 0);
    boolLayout->addWidget(segmented({QStringLiteral("true"), QStringLiteral("false")}, m_boolButtons, boolPage));
    boolLayout->addStretch(1);
    connect(m_boolButtons, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_refreshing)
            m_model->setBoolDraft(id == 0);
    });
    m_valueEditors->addWidget(boolPage);
    auto *nullPage = new QWidget(m_valueEditors);
    auto *nullLayout = new QVBoxLayout(nullPage);
    nullLayout->setContentsMargins(0, 0, 0, 0);
    auto *nullText = new QLabel(QStringLiteral("Null"), nullPage);
    nullText->setFixedHeight(24);
    nullLayout->addWidget(nullText);
    nullLayout->addStretch(1);
    m_valueEditors->addWidget(nullPage);
    valueLayout->addWidget(m_valueEditors);
    grid->addWidget(valueCell, 3, 1);
    column->addLayout(grid);

    m_saveRow = new QWidget(content);
    auto *saveLayout = new QHBoxLayout(m_saveRow);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    saveLayout->addStretch(1);
    m_saveButton = new QPushButton(QStringLiteral("Save"), m_saveRow);
    m_saveButton->setDefault(true);
    connect(m_saveButton, &QPushButton::clicked, m_model, &JSONInspectorModel::save);
    saveLayout->addWidget(m_saveButton);
    column->addWidget(m_saveRow);
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    connect(m_model, &JSONInspectorModel::changed, this, &JSONInspectorPanel::refresh);
    refresh();
}

JSONInspectorPanel::~JSONInspectorPanel() = default;

void JSONInspectorPanel::setEntry(const JSONInspectorEntry &entry)
{
    m_model->setEntry(entry);
}

QString JSONInspectorPanel::formatNumber(double value)
{
    return QLocale().toString(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> JSONInspectorPanel::parseNumber(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (ok)
        return value;
    return std::nullopt;
}

void JSONInspectorPanel::copyPathToClipboard()
{
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(m_model->entry().path);
}

void JSONInspectorPanel::refresh()
{
    m_refreshing = true;
    const JSONInspectorEntry &entry = m_model->entry();
    m_keyValue->setText(entry.key);
    m_pathValue->setText(entry.path);
    const bool container = entry.hasChildren;
    QString typeTitle = entry.type;
    if (!typeTitle.isEmpty())
        typeTitle[0] = typeTitle[0].toUpper();
    m_typeText->setText(typeTitle);
    m_typeText->setVisible(container);
    m_typeControl->setVisible(!container);
    m_preview->setVisible(container);
    m_valueEditors->setVisible(!container);
    m_saveRow->setVisible(!container);
    if (container) {
        if (m_preview->toPlainText() != entry.previewText)
            m_preview->setPlainText(entry.previewText);
    } else {
        const ValueType selected = m_model->selectedType();
        for (int i = 0; i < 4; ++i) {
            if (kTypes[i] == selected)
                m_typeButtons->button(i)->setChecked(true);
        }
        m_valueEditors->setCurrentIndex(int(std::find(std::begin(kTypes), std::end(kTypes), selected) - std::begin(kTypes)));
        if (m_stringEditor->toPlainText() != m_model->primitiveValue())
            m_stringEditor->setPlainText(m_model->primitiveValue());
        // The field shows the draft unless the user is typing a text that reads as it.
        const auto draft = m_model->numberDraft();
        if (parseNumber(m_numberField->text()) != draft)
            m_numberField->setText(draft ? formatNumber(*draft) : QString());
        m_boolButtons->button(m_model->boolDraft() ? 0 : 1)->setChecked(true);
        m_saveButton->setText(m_model->isSaving() ? QStringLiteral("Saving...") : QStringLiteral("Save"));
        m_saveButton->setEnabled(!m_model->isSaving() && m_model->canSave());
    }
    m_refreshing = false;
}
