#include "Modules/Network/IndexNow/IndexNowProfileSheet.h"

#include "Modules/Network/IndexNow/IndexNowProfiles.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

IndexNowProfileSheet::IndexNowProfileSheet(const QString &title, IndexNowProfileDraft *draft,
                                           std::function<void()> onSave,
                                           std::function<void()> onCancel, QWidget *parent)
    : QDialog(parent), m_draft(draft), m_onSave(std::move(onSave)), m_onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("indexNowProfileSheet"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(420);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(16);

    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("indexNowProfileSheetTitle"));
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    stack->addWidget(heading);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);
    const auto field = [this, form](const QString &label, const QString &text) {
        auto *edit = new QLineEdit(text, this);
        edit->setAccessibleName(label);
        form->addRow(label + u':', edit);
        return edit;
    };
    m_name = field(QStringLiteral("Profile Name"), draft->name);
    m_sitemap = field(QStringLiteral("Sitemap URL"), draft->sitemapURL);
    m_sitemap->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText
                                   | Qt::ImhNoAutoUppercase);
    m_apiKey = field(QStringLiteral("API Key"), draft->apiKey);
    m_apiKey->setEchoMode(QLineEdit::Password);
    m_apiKey->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData
                                  | Qt::ImhNoPredictiveText);
    stack->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    stack->addLayout(buttons);

    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_draft->name = text;
        updateSave();
    });
    connect(m_sitemap, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_draft->sitemapURL = text;
        updateSave();
    });
    connect(m_apiKey, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_draft->apiKey = text; });
    connect(m_cancel, &QPushButton::clicked, this, &IndexNowProfileSheet::reject);
    // Return in a field presses the default button, which is only usable while Save is.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_draft->canSave() && m_onSave)
            m_onSave();
    });
    updateSave();
}

void IndexNowProfileSheet::updateSave()
{
    m_save->setEnabled(m_draft->canSave());
}

void IndexNowProfileSheet::dismiss()
{
    m_dismissing = true;
    QDialog::reject();
    deleteLater();
}

void IndexNowProfileSheet::reject()
{
    if (!m_dismissing && m_onCancel) {
        // The model closes the sheet through dismiss().
        m_onCancel();
        return;
    }
    QDialog::reject();
}
