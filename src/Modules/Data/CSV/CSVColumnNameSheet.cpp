#include "Modules/Data/CSV/CSVColumnNameSheet.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CSVColumnNameSheet::CSVColumnNameSheet(const QString &title, const QString &message,
                                       const QString &confirmLabel, const QString &initialText,
                                       QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(292);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    auto *heading = new QLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto *text = new QLabel(message, this);
    text->setWordWrap(true);
    m_field = new QLineEdit(initialText, this);
    m_field->setPlaceholderText(QStringLiteral("Column Name"));
    auto *buttons = new QDialogButtonBox(this);
    auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_confirm = buttons->addButton(confirmLabel, QDialogButtonBox::AcceptRole);
    m_confirm->setDefault(true);
    Q_UNUSED(cancel);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addWidget(m_field);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!name().isEmpty())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto update = [this] { m_confirm->setEnabled(!name().isEmpty()); };
    connect(m_field, &QLineEdit::textChanged, this, update);
    update();
    m_field->selectAll();
    m_field->setFocus();
}

QString CSVColumnNameSheet::name() const
{
    return m_field->text().trimmed();
}
