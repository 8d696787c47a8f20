#pragma once

#include "Modules/Generators/DataGenerator/DataGeneratorViewModel.h"

#include <QWidget>

class FastTextView;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTableWidget;
class QToolButton;
struct AppEnvironment;

// The data generator of one window: the field table and the rows control on the left, the
// read-only output on the right, the format picker and Copy in the toolbar. Built by the tool
// host with the window's identifier; main thread.
class DataGeneratorView final : public QWidget, private DataGeneratorHost
{
    Q_OBJECT
public:
    DataGeneratorView(const QString &windowID, const AppEnvironment *environment,
                      QWidget *parent = nullptr);

    [[nodiscard]] DataGeneratorViewModel *viewModel() const { return m_viewModel; }
    [[nodiscard]] QTableWidget *table() const { return m_table; }
    [[nodiscard]] FastTextView *outputPane() const { return m_output; }
    [[nodiscard]] QPushButton *generateButton() const { return m_generate; }
    [[nodiscard]] QPushButton *addFieldButton() const { return m_addField; }
    [[nodiscard]] QLineEdit *rowCountEntry() const { return m_rowEntry; }
    [[nodiscard]] QSpinBox *rowCountStepper() const { return m_stepper; }
    [[nodiscard]] QComboBox *formatPicker() const { return m_formatPicker; }
    // The open settings popover, if any.
    [[nodiscard]] QFrame *settingsPopover() const { return m_popover; }
    void openSettings(const QUuid &fieldID);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void copyToClipboard(const QString &text) override;
    void rebuildTable();
    void refreshOutputPane();
    [[nodiscard]] QString paneIdentity() const;

    DataGeneratorViewModel *m_viewModel;
    const AppEnvironment *m_environment;
    QSplitter *m_splitter = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_addField = nullptr;
    QLineEdit *m_rowEntry = nullptr;
    QSpinBox *m_stepper = nullptr;
    QPushButton *m_generate = nullptr;
    QComboBox *m_formatPicker = nullptr;
    FastTextView *m_output = nullptr;
    QString m_outputIdentity;
    QFrame *m_popover = nullptr;
    QUuid m_popoverFieldID;
};
