#pragma once

#include "Modules/Data/URLEditor/URLFormModel.h"

#include <QWidget>

#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;
class URLQueryTableModel;

// The URL Editor of one window: the raw URL in a text editor, the parts in fields and the query
// parameters in a table, kept in step by the model. Only the raw text is stored
// ("urlEditor.<window>.rawURL"); brindlex://url-editor links replace it in every editor shown.
class URLEditorView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int contentWidth = 640;

    explicit URLEditorView(const QString &windowID, QWidget *parent = nullptr);

    [[nodiscard]] URLFormModel *model() const { return m_model; }
    [[nodiscard]] QPlainTextEdit *rawEditor() const { return m_raw; }
    [[nodiscard]] QLineEdit *field(URLComponentField field) const { return m_fields[std::size_t(field)]; }
    [[nodiscard]] QToolButton *copyButton() const { return m_copy; }
    [[nodiscard]] QLabel *errorLabel() const { return m_error; }
    [[nodiscard]] QLabel *emptyTableLabel() const { return m_emptyTable; }
    [[nodiscard]] QPushButton *addButton() const { return m_add; }
    // The query parameters: name, value and a delete column, one row each.
    [[nodiscard]] QTableView *queryTable() const { return m_table; }
    [[nodiscard]] URLQueryTableModel *queryTableModel() const { return m_tableModel; }

public Q_SLOTS:
    void copyURL();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void syncRaw();
    void syncFields();
    void syncRows();
    void syncError();
    // Every colour the widgets hold is taken from the current palette again (a theme switch).
    void restyle();
    [[nodiscard]] QWidget *buildURLSection();
    [[nodiscard]] QWidget *buildComponents();
    [[nodiscard]] QWidget *buildQueryTable();

    URLFormModel *m_model;
    const QString m_storageKey;
    bool m_appeared = false;
    QPlainTextEdit *m_raw = nullptr;
    QToolButton *m_copy = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_errorIcon = nullptr;
    QWidget *m_errorRow = nullptr;
    std::array<QLineEdit *, 5> m_fields {};
    QList<QLabel *> m_secondaryLabels;
    QList<QFrame *> m_dividers;
    QTableView *m_table = nullptr;
    URLQueryTableModel *m_tableModel = nullptr;
    QLabel *m_emptyTable = nullptr;
    QPushButton *m_add = nullptr;
};
