#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class BusyIndicator;
class WhoisViewModel;

// The Bulk Check panel of one window's Whois tool: the list editor, the Check/Stop button, the
// counter, the results table and the status line, over the window's bulk check model.
class WhoisBulkCheckPanel final : public QWidget
{
    Q_OBJECT
public:
    explicit WhoisBulkCheckPanel(WhoisViewModel *model, QWidget *parent = nullptr);

    [[nodiscard]] QPlainTextEdit *editor() const { return m_editor; }
    [[nodiscard]] QPushButton *actionButton() const { return m_action; }
    [[nodiscard]] QLabel *counterLabel() const { return m_counter; }
    [[nodiscard]] QTableWidget *table() const { return m_table; }
    [[nodiscard]] QLabel *statusLabel() const { return m_status; }

private:
    void refresh();
    void refreshButton();

    WhoisViewModel *m_model;
    QPlainTextEdit *m_editor = nullptr;
    QPushButton *m_action = nullptr;
    BusyIndicator *m_spinner = nullptr;
    QLabel *m_actionText = nullptr;
    QLabel *m_counter = nullptr;
    QTableWidget *m_table = nullptr;
    QWidget *m_statusSeparator = nullptr;
    QLabel *m_status = nullptr;
};
