#include "Workspaces/WidgetWorkspaceMenuHost.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

QWidget *WidgetWorkspaceMenuHost::dialogParent() const
{
    return QApplication::activeWindow();
}

int WidgetWorkspaceMenuHost::runAlert(const WorkspaceAlert &alert)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(QStringLiteral("Brindlex"));
    box.setIcon(alert.style == WorkspaceAlert::Style::warning ? QMessageBox::Warning
                                                               : QMessageBox::Information);
    // Names come from the user: never read them as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    if (auto *informative = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QList<QAbstractButton *> buttons;
    for (qsizetype i = 0; i < alert.buttons.size(); ++i) {
        // The desktop's button layout places them by role; the answer is the given order's index.
        const auto role = i == 0 ? QMessageBox::AcceptRole
                                 : (alert.buttons.at(i) == QLatin1String("Cancel") ? QMessageBox::RejectRole
                                                                                    : QMessageBox::DestructiveRole);
        QPushButton *button = box.addButton(alert.buttons.at(i), role);
        buttons.append(button);
        if (i == 0)
            box.setDefaultButton(button);
        if (role == QMessageBox::RejectRole)
            box.setEscapeButton(button);
    }
    box.exec();
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
}

std::optional<QString> WidgetWorkspaceMenuHost::runNamePrompt(const WorkspaceNamePrompt &prompt)
{
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(prompt.title);
    dialog.setObjectName(QStringLiteral("workspaceNamePrompt"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *title = new QLabel(prompt.title, &dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(new QLabel(prompt.informativeText, &dialog));
    auto *field = new QLineEdit(prompt.defaultValue, &dialog);
    field->setFixedSize(280, 24);
    field->selectAll();
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->text();
}
