#include "Modules/Generators/PasswordGenerator/PasswordGeneratorView.h"

#include "Navigation/ToolViewRegistry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

using CharacterClass = PasswordGeneratorViewModel::CharacterClass;
using PasswordType = PasswordGeneratorViewModel::PasswordType;
using PasswordGeneratorService::MemorableSeparator;

namespace {

constexpr CharacterClass kClasses[] = {CharacterClass::uppercase, CharacterClass::lowercase,
                                       CharacterClass::numbers, CharacterClass::symbols};
constexpr MemorableSeparator kSeparators[] = {MemorableSeparator::none, MemorableSeparator::dash,
                                              MemorableSeparator::underscore,
                                              MemorableSeparator::period};

QSlider *slider(int minimum, int maximum, int step, QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(step);
    slider->setPageStep(step);
    slider->setTickInterval(step);
    return slider;
}

} // namespace

PasswordGeneratorView::PasswordGeneratorView(const QString &windowID, QWidget *parent)
    : QWidget(parent), m_viewModel(new PasswordGeneratorViewModel(windowID, this, this))
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    // The column takes the width there is, up to 400, centred: aligned in the layout it would
    // keep only its hint's width and cut the password short in a small window.
    auto *column = new QWidget(this);
    column->setMaximumWidth(400);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    outer->addStretch(1);
    outer->addWidget(column, 100, Qt::AlignTop);
    outer->addStretch(1);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(32);

    // The segmented control.
    auto *segments = new QWidget(column);
    auto *segmentLayout = new QHBoxLayout(segments);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(0);
    auto *group = new QButtonGroup(segments);
    group->setExclusive(true);
    m_segments = segments;
    m_regular = new QPushButton(QStringLiteral("Regular"), segments);
    m_memorable = new QPushButton(QStringLiteral("Memorable"), segments);
    m_regular->setObjectName(QStringLiteral("first"));
    m_memorable->setObjectName(QStringLiteral("last"));
    for (QPushButton *button : {m_regular, m_memorable}) {
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(button);
        segmentLayout->addWidget(button);
    }
    layout->addWidget(segments);
    styleSegments();

    auto *middle = new QWidget(column);
    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(16);
    m_password = new QLineEdit(middle);
    m_password->setPlaceholderText(QStringLiteral("Password"));
    m_password->setAccessibleName(QStringLiteral("Password"));
    // Monospaced, so that l, I and 1 or O and 0 cannot be mistaken.
    QFont large = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    large.setPointSizeF(m_password->font().pointSizeF() * 1.2);
    m_password->setFont(large);
    m_passwordPointSize = large.pointSizeF();
    m_password->setMinimumHeight(34);
    middleLayout->addWidget(m_password);

    m_settings = new QStackedWidget(middle);
    auto *regular = new QWidget(m_settings);
    auto *regularLayout = new QVBoxLayout(regular);
    regularLayout->setContentsMargins(0, 0, 0, 0);
    regularLayout->setSpacing(8);
    m_lengthLabel = new QLabel(regular);
    m_length = slider(PasswordGeneratorViewModel::kMinLength, PasswordGeneratorViewModel::kMaxLength,
                      PasswordGeneratorViewModel::kLengthStep, regular);
    m_length->setAccessibleName(QStringLiteral("Length"));
    regularLayout->addWidget(m_lengthLabel);
    regularLayout->addWidget(m_length);
    auto *classRow = new QHBoxLayout;
    classRow->setSpacing(16);
    const QString classLabels[] = {QStringLiteral("ABC"), QStringLiteral("abc"),
                                   QStringLiteral("123"), QStringLiteral("!@#")};
    for (int i = 0; i < 4; ++i) {
        m_classes[i] = new QCheckBox(classLabels[i], regular);
        classRow->addWidget(m_classes[i]);
        const CharacterClass characterClass = kClasses[i];
        connect(m_classes[i], &QCheckBox::clicked, this, [this, characterClass](bool on) {
            m_viewModel->setIncludes(characterClass, on);
        });
    }
    classRow->addStretch(1);
    regularLayout->addLayout(classRow);
    regularLayout->addStretch(1);
    m_settings->addWidget(regular);

    auto *memorable = new QWidget(m_settings);
    auto *memorableLayout = new QVBoxLayout(memorable);
    memorableLayout->setContentsMargins(0, 0, 0, 0);
    memorableLayout->setSpacing(8);
    m_wordsLabel = new QLabel(memorable);
    m_words = slider(PasswordGeneratorViewModel::kMinWords, PasswordGeneratorViewModel::kMaxWords,
                     1, memorable);
    m_words->setAccessibleName(QStringLiteral("Word Count"));
    memorableLayout->addWidget(m_wordsLabel);
    memorableLayout->addWidget(m_words);
    auto *wordRow = new QHBoxLayout;
    wordRow->setSpacing(24);
    auto *separatorBox = new QHBoxLayout;
    separatorBox->setSpacing(6);
    separatorBox->addWidget(new QLabel(QStringLiteral("Separator"), memorable));
    m_separator = new QComboBox(memorable);
    m_separator->setAccessibleName(QStringLiteral("Separator"));
    m_separator->setMaximumWidth(130);
    for (MemorableSeparator separator : kSeparators)
        m_separator->addItem(PasswordGeneratorService::rawValue(separator));
    separatorBox->addWidget(m_separator);
    wordRow->addLayout(separatorBox);
    m_capitalize = new QCheckBox(QStringLiteral("Capitalize Words"), memorable);
    wordRow->addWidget(m_capitalize);
    wordRow->addStretch(1);
    memorableLayout->addLayout(wordRow);
    memorableLayout->addStretch(1);
    m_settings->addWidget(memorable);
    middleLayout->addWidget(m_settings);
    layout->addWidget(middle);

    auto *buttons = new QHBoxLayout;
    m_generate = new QPushButton(QStringLiteral("Generate"), column);
    m_copy = new QPushButton(QStringLiteral("Copy"), column);
    m_generate->setDefault(true);
    buttons->addWidget(m_generate);
    buttons->addWidget(m_copy);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    outer->setAlignment(column, Qt::AlignTop | Qt::AlignHCenter);
    column->setMinimumWidth(360);

    connect(m_regular, &QPushButton::clicked, this,
            [this] { m_viewModel->setPasswordType(PasswordType::regular); });
    connect(m_memorable, &QPushButton::clicked, this,
            [this] { m_viewModel->setPasswordType(PasswordType::memorable); });
    connect(m_length, &QSlider::valueChanged, this, [this](int value) {
        // Whole steps of two from 12.
        const int min = PasswordGeneratorViewModel::kMinLength;
        const int stepped = min + (value - min) / 2 * 2;
        if (stepped != value) {
            m_length->setValue(stepped);
            return;
        }
        m_viewModel->setLength(value);
    });
    connect(m_words, &QSlider::valueChanged, this,
            [this](int value) { m_viewModel->setWordCount(value); });
    connect(m_separator, &QComboBox::activated, this,
            [this](int index) { m_viewModel->setSeparator(kSeparators[index]); });
    connect(m_capitalize, &QCheckBox::clicked, this,
            [this](bool on) { m_viewModel->setCapitalizeWords(on); });
    connect(m_password, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_viewModel->setPassword(text); });
    connect(m_generate, &QPushButton::clicked, this, [this] { m_viewModel->generatePassword(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { m_viewModel->copy(); });
    connect(m_viewModel, &PasswordGeneratorViewModel::settingsChanged, this,
            &PasswordGeneratorView::refresh);
    connect(m_viewModel, &PasswordGeneratorViewModel::passwordChanged, this,
            &PasswordGeneratorView::refresh);
    refresh();
}

QCheckBox *PasswordGeneratorView::classSwitch(CharacterClass characterClass) const
{
    return m_classes[int(characterClass)];
}

QPushButton *PasswordGeneratorView::typeButton(PasswordType type) const
{
    return type == PasswordType::memorable ? m_memorable : m_regular;
}

void PasswordGeneratorView::refresh()
{
    const bool memorable = m_viewModel->passwordType() == PasswordType::memorable;
    m_regular->setChecked(!memorable);
    m_memorable->setChecked(memorable);
    m_settings->setCurrentIndex(memorable ? 1 : 0);
    const int length = int(m_viewModel->length());
    const int words = int(m_viewModel->wordCount());
    m_lengthLabel->setText(QStringLiteral("Length: %1").arg(length));
    m_wordsLabel->setText(QStringLiteral("Word Count: %1").arg(words));
    {
        const QSignalBlocker lengthBlock(m_length);
        const QSignalBlocker wordsBlock(m_words);
        m_length->setValue(length);
        m_words->setValue(words);
    }
    for (int i = 0; i < 4; ++i)
        m_classes[i]->setChecked(m_viewModel->includes(kClasses[i]));
    m_separator->setCurrentIndex(int(m_viewModel->separator()));
    m_capitalize->setChecked(m_viewModel->capitalizeWords());
    if (m_password->text() != m_viewModel->password()) {
        m_password->setText(m_viewModel->password());
        // A long password shows from its start.
        m_password->setCursorPosition(0);
        fitPassword();
    }
    m_copy->setEnabled(m_viewModel->canCopy());
}

void PasswordGeneratorView::styleSegments()
{
    // A segmented control: one rounded outline, the chosen half filled with a quiet grey made
    // from the text colour over the background, so it reads the same in light and dark.
    const QColor base = palette().color(QPalette::Base);
    const QColor text = palette().color(QPalette::Text);
    const auto mix = [&](double t) {
        return QColor::fromRgbF(base.redF() + (text.redF() - base.redF()) * t,
                                base.greenF() + (text.greenF() - base.greenF()) * t,
                                base.blueF() + (text.blueF() - base.blueF()) * t)
            .name();
    };
    const QString sheet = QStringLiteral(
        "QPushButton { border: 1px solid %1; background: %2; color: %3; padding: 5px 12px; }"
        "QPushButton:checked { background: %4; }"
        "QPushButton#first { border-top-left-radius: 6px; border-bottom-left-radius: 6px;"
        " border-right: none; }"
        "QPushButton#last { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }")
                              .arg(mix(0.28), base.name(), text.name(), mix(0.16));
    if (m_segments->styleSheet() != sheet)
        m_segments->setStyleSheet(sheet);
}

void PasswordGeneratorView::fitPassword()
{
    // A long memorable password is set smaller, down to two thirds of the size, so it shows
    // whole in the field; beyond that the field scrolls.
    const QString text = m_password->text();
    QStyleOptionFrame option;
    option.initFrom(m_password);
    const int room = m_password->style()
                         ->subElementRect(QStyle::SE_LineEditContents, &option, m_password)
                         .width()
        - 8;
    QFont font = m_password->font();
    qreal size = m_passwordPointSize;
    font.setPointSizeF(size);
    while (size > m_passwordPointSize * 2 / 3
           && QFontMetricsF(font).horizontalAdvance(text) > room) {
        size -= 0.5;
        font.setPointSizeF(size);
    }
    if (font != m_password->font())
        m_password->setFont(font);
}

void PasswordGeneratorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_password)
        fitPassword();
}

void PasswordGeneratorView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_segments)
        styleSegments();
}

void PasswordGeneratorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_viewModel->screenDidAppear();
}

void PasswordGeneratorView::copyToClipboard(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::passwordGenerator,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new PasswordGeneratorView(arguments.windowID, parent);
                            })
