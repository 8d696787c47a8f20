#pragma once

#include <QDialog>

class MarkdownPreviewSettingsModel;
class QLineEdit;
class QToolButton;
class SettingsManager;

// The small sheet for the Markdown preview's font size and line spacing: two rows of a field and
// a stepper, Reset and Done. Every change is stored at once and shows in every open preview.
class MarkdownPreviewSettingsView final : public QDialog
{
    Q_OBJECT

public:
    MarkdownPreviewSettingsView(SettingsManager *settings, QWidget *parent = nullptr);

    [[nodiscard]] MarkdownPreviewSettingsModel *model() const { return m_model; }
    [[nodiscard]] QLineEdit *fontSizeField() const { return m_fontSize; }
    [[nodiscard]] QLineEdit *lineSpacingField() const { return m_lineSpacing; }

private:
    void refresh();

    MarkdownPreviewSettingsModel *m_model;
    QLineEdit *m_fontSize = nullptr;
    QLineEdit *m_lineSpacing = nullptr;
};
