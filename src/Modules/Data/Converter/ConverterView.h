#pragma once

#include <QWidget>

#include <functional>

class ConverterViewModel;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class QAction;
struct AppEnvironment;

// The converter tool of one window: the input pane and the read-only result side by side under
// a toolbar with the Open menu (file and recent files), Save, the two format pickers and Swap.
// Read and save failures are shown to the user. The panes are plain text views for now; the
// highlighted text view takes their place when it exists. Built by the tool host
// with the window's identifier; main thread.
class ConverterView final : public QWidget
{
    Q_OBJECT
public:
    ConverterView(const QString &windowID, const AppEnvironment *environment,
                  QWidget *parent = nullptr);

    [[nodiscard]] ConverterViewModel *viewModel() const { return m_viewModel; }
    [[nodiscard]] QPlainTextEdit *inputPane() const { return m_input; }
    [[nodiscard]] QPlainTextEdit *outputPane() const { return m_output; }
    [[nodiscard]] QString overlayText() const;

    // Replaceable so tests can answer the panels and see the messages.
    std::function<QString()> chooseOpenPath;
    std::function<QString(const QString &proposedName, const QString &extension)> chooseSavePath;
    std::function<void(const QString &message)> showProblem;

    void openFile();
    void saveOutputFile();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildOpenMenu();
    void refreshResult();
    void placeOverlay();
    [[nodiscard]] QComboBox *makePicker(const QString &label, const QString &tooltip);

    ConverterViewModel *m_viewModel;
    const AppEnvironment *m_environment;
    QPlainTextEdit *m_input;
    QPlainTextEdit *m_output;
    QLabel *m_overlay;
    QMenu *m_openMenu;
    QAction *m_saveAction = nullptr;
    QComboBox *m_inputPicker;
    QComboBox *m_outputPicker;
    bool m_updatingInput = false;
};
