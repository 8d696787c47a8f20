#pragma once

#include "Modules/Data/JSON/JSONDetailModel.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

// The value editor under the outline: the inspected node's key, path and type, and for a node
// without children an editor of its value as a string, a number, a Boolean or null, with Save.
// A node with children is shown read-only with a preview of its text. All rules live in its
// JSONInspectorModel; the panel shows them. Main thread.
class JSONInspectorPanel final : public QWidget
{
    Q_OBJECT

public:
    JSONInspectorPanel(const JSONInspectorEntry &entry, JSONInspectorModel::Actions actions,
                       std::function<void()> onClose, QWidget *parent = nullptr);
    ~JSONInspectorPanel() override;

    void setEntry(const JSONInspectorEntry &entry);
    [[nodiscard]] JSONInspectorModel *model() const { return m_model; }
    [[nodiscard]] QPushButton *saveButton() const { return m_saveButton; }
    [[nodiscard]] QLineEdit *numberField() const { return m_numberField; }
    [[nodiscard]] QPlainTextEdit *stringEditor() const { return m_stringEditor; }
    // Copies the path to the clipboard.
    void copyPathToClipboard();
    // The number draft as the user's locale writes it.
    [[nodiscard]] static QString formatNumber(double value);
    [[nodiscard]] static std::optional<double> parseNumber(const QString &text);

private:
    void refresh();

    JSONInspectorModel *m_model = nullptr;
    std::function<void()> m_onClose;
    QLabel *m_keyValue = nullptr;
    QLabel *m_pathValue = nullptr;
    QLabel *m_typeLabel = nullptr;
    QLabel *m_typeText = nullptr;
    QWidget *m_typeControl = nullptr;
    QButtonGroup *m_typeButtons = nullptr;
    QLabel *m_valueLabel = nullptr;
    QPlainTextEdit *m_preview = nullptr;
    QStackedWidget *m_valueEditors = nullptr;
    QPlainTextEdit *m_stringEditor = nullptr;
    QLineEdit *m_numberField = nullptr;
    QButtonGroup *m_boolButtons = nullptr;
    QWidget *m_saveRow = nullptr;
    QPushButton *m_saveButton = nullptr;
    bool m_refreshing = false;
};
