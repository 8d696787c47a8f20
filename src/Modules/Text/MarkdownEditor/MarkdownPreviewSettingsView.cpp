#include "Modules/Text/MarkdownEditor/MarkdownPreviewSettingsView.h"

#include "Modules/Text/MarkdownEditor/MarkdownPreviewSettingsModel.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A pair of small up and down buttons standing for a stepper.
QWidget *makeStepper(QWidget *parent, const QString &name, std::function<void(int)> step)
{
    auto *box = new QWidget(parent);
    box->setAccessibleName(name);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const int direction : {1, -1}) {
        auto *button = new QToolButton(box);
        button->setArrowType(direction > 0 ? Qt::UpArrow : Qt::DownArrow);
        button->setFixedSize(18, 11);
        button->setAutoRepeat(true);
        // Tab goes from field to field; the arrows stay a mouse control, as a stepper is.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleName(name + (direction > 0 ? QStringLiteral(" up") : QStringLiteral(" down")));
        button->setObjectName(QStringLiteral("%1Step%2").arg(name.simplified().remove(u' '),
                                                             direction > 0 ? QStringLiteral("Up") : QStringLiteral("Down")));
        QObject::connect(button, &QToolButton::clicked, box, [step, direction] { step(direction); });
        layout->addWidget(button);
    }
    return box;
}

} // namespace

MarkdownPreviewSettingsView::MarkdownPreviewSettingsView(SettingsManager *settings, QWidget *parent)
    : QDialog(parent), m_model(new MarkdownPreviewSettingsModel(settings, QLocale(), this))
{
    setObjectName(QStringLiteral("markdownPreviewSettings"));
    setWindowTitle(QStringLiteral("Preview Settings"));
    setFixedWidth(400);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *group = new QGroupBox(QStringLiteral("Appearance"), this);
    auto *form = new QFormLayout(group);
    form->setContentsMargins(16, 12, 16, 12);

    auto *fontRow = new QHBoxLayout;
    m_fontSize = new QLineEdit(group);
    m_fontSize->setObjectName(QStringLiteral("markdownPreviewFontSize"));
    m_fontSize->setAccessibleName(QStringLiteral("Font size"));
    m_fontSize->setAlignment(Qt::AlignRight);
    m_fontSize->setFixedWidth(48);
    fontRow->addWidget(m_fontSize);
    auto *pt = new QLabel(QStringLiteral("pt"), group);
    pt->setForegroundRole(QPalette::PlaceholderText);
    fontRow->addWidget(pt);
    fontRow->addWidget(makeStepper(group, QStringLiteral("Font size"), [this](int d) { m_model->stepFontSize(d); }));
    fontRow->addStretch(1);
    form->addRow(QStringLiteral("Font size:"), fontRow);

    auto *spacingRow = new QHBoxLayout;
    m_lineSpacing = new QLineEdit(group);
    m_lineSpacing->setObjectName(QStringLiteral("markdownPreviewLineSpacing"));
    m_lineSpacing->setAccessibleName(QStringLiteral("Line spacing"));
    m_lineSpacing->setAlignment(Qt::AlignRight);
    m_lineSpacing->setFixedWidth(56);
    m_lineSpacing->setToolTip(QStringLiteral("Enter a line-spacing multiplier from 1.0 to 2.0."));
    spacingRow->addWidget(m_lineSpacing);
    spacingRow->addWidget(
        makeStepper(group, QStringLiteral("Line spacing"), [this](int d) { m_model->stepLineSpacing(d); }));
    spacingRow->addStretch(1);
    form->addRow(QStringLiteral("Line spacing:"), spacingRow);
    layout->addWidget(group);

    connect(m_fontSize, &QLineEdit::editingFinished, this, [this] {
        m_fontSize->setModified(false);
        m_model->commitFontSizeText(m_fontSize->text());
    });
    connect(m_lineSpacing, &QLineEdit::editingFinished, this,
            [this] {
                m_lineSpacing->setModified(false);
                m_model->commitLineSpacingText(m_lineSpacing->text());
            });

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 12, 12, 12);
    auto *reset = new QPushButton(QStringLiteral("Reset"), this);
    reset->setObjectName(QStringLiteral("markdownPreviewReset"));
    reset->setAutoDefault(false);
    connect(reset, &QPushButton::clicked, m_model, &MarkdownPreviewSettingsModel::reset);
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("markdownPreviewDone"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(reset);
    buttons->addStretch(1);
    buttons->addWidget(done);
    layout->addLayout(buttons);

    connect(m_model, &MarkdownPreviewSettingsModel::changed, this, &MarkdownPreviewSettingsView::refresh);
    refresh();
}

void MarkdownPreviewSettingsView::refresh()
{
    if (!m_fontSize->hasFocus() || !m_fontSize->isModified())
        m_fontSize->setText(m_model->fontSizeText());
    if (!m_lineSpacing->hasFocus() || !m_lineSpacing->isModified())
        m_lineSpacing->setText(m_model->lineSpacingText());
    m_fontSize->setModified(false);
    m_lineSpacing->setModified(false);
}
