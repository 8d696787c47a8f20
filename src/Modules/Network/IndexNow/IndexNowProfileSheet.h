#pragma once

#include <QDialog>

#include <functional>

struct IndexNowProfileDraft;
class QLineEdit;
class QPushButton;

// The sheet that adds or edits a website profile: a title, the name, sitemap address and key
// fields bound to the draft, and Cancel and Save (the default button, usable while the draft
// can be saved). Closing it any other way counts as Cancel.
class IndexNowProfileSheet final : public QDialog
{
    Q_OBJECT
public:
    IndexNowProfileSheet(const QString &title, IndexNowProfileDraft *draft,
                         std::function<void()> onSave, std::function<void()> onCancel,
                         QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *nameField() const { return m_name; }
    [[nodiscard]] QLineEdit *sitemapField() const { return m_sitemap; }
    [[nodiscard]] QLineEdit *apiKeyField() const { return m_apiKey; }
    [[nodiscard]] QPushButton *saveButton() const { return m_save; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_cancel; }

    // Closes the sheet without calling either action (the model closed it).
    void dismiss();

    void reject() override;

private:
    void updateSave();

    IndexNowProfileDraft *m_draft;
    std::function<void()> m_onSave;
    std::function<void()> m_onCancel;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_sitemap = nullptr;
    QLineEdit *m_apiKey = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_dismissing = false;
};
