#pragma once

#include "Modules/Generators/Hasher/HasherViewModel.h"

#include <QWidget>

class FastTextView;
class FileDropAreaView;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;
struct AppEnvironment;

// The hasher of one window: the text pane beside the file drop area, the progress of a file
// being hashed with its Cancel button, then the list of values with a copy button each; the
// toolbar's "Hash Options" menu switches the algorithms. Main thread.
class HasherView final : public QWidget, private HasherHost
{
    Q_OBJECT
public:
    HasherView(const QString &windowID, const AppEnvironment *environment,
               QWidget *parent = nullptr);
    ~HasherView() override;

    [[nodiscard]] HasherViewModel *viewModel() const { return m_viewModel; }
    [[nodiscard]] FastTextView *inputPane() const { return m_input; }
    [[nodiscard]] FileDropAreaView *dropArea() const { return m_drop; }
    [[nodiscard]] QWidget *progressRow() const { return m_progressRow; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_cancel; }
    [[nodiscard]] QLabel *errorLabel() const { return m_error; }
    [[nodiscard]] QLabel *emptyLabel() const { return m_empty; }
    // The labels of the rows shown, in order.
    [[nodiscard]] QStringList shownLabels() const;
    [[nodiscard]] QToolButton *optionsButton() const { return m_options; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void copyToClipboard(const QString &text) override;
    void refreshInputPane();
    void refreshResults();
    void refreshProgress();

    HasherViewModel *m_viewModel;
    const AppEnvironment *m_environment;
    QWidget *m_inputRow = nullptr;
    FastTextView *m_input = nullptr;
    QString m_inputIdentity;
    FileDropAreaView *m_drop = nullptr;
    QWidget *m_progressRow = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressText = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_resultsBox = nullptr;
    QVBoxLayout *m_resultsLayout = nullptr;
    QLabel *m_empty = nullptr;
    QToolButton *m_options = nullptr;
    QStringList m_shownLabels;
};
