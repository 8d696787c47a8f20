#pragma once

#include "Components/Document/DocumentWindowHost.h"
#include "Components/FindBar/TextFindCommand.h"
#include "Components/TextViews/TextRange.h"
#include "Modules/Data/Converter/DataFormat.h"

#include <QWidget>

#include <functional>

class CenteredMessageView;
class ConverterViewModel;
class FastTextView;
class QComboBox;
class QMenu;
class QSplitter;
class QAction;
class TextFindBar;
struct AppEnvironment;

// The converter tool of one window: the input pane and the read-only result side by side under
// a toolbar with the Open menu (file and recent files), Save, the two format pickers and Swap.
// Each pane is a highlighted text view in its format's syntax; "No Result" or the conversion's
// error shows over the result. Read and save failures are shown to the user. Built by the tool
// host with the window's identifier; main thread.
class ConverterView final : public QWidget
{
    Q_OBJECT
public:
    ConverterView(const QString &windowID, const AppEnvironment *environment,
                  QWidget *parent = nullptr);

    [[nodiscard]] ConverterViewModel *viewModel() const { return m_viewModel; }
    // The panes are made anew whenever their identity (format, theme name, editor settings)
    // changes, so keep no pointer to one across such a change.
    [[nodiscard]] FastTextView *inputPane() const { return m_input; }
    [[nodiscard]] FastTextView *outputPane() const { return m_output; }
    // "syntax theme-name settingsID" of a pane of FORMAT.
    [[nodiscard]] QString paneIdentity(DataFormat format) const;
    // The message over the result, if any.
    [[nodiscard]] CenteredMessageView *messageView() const { return m_message; }
    [[nodiscard]] QString overlayText() const;

    // Replaceable so tests can answer the panels and see the messages.
    std::function<QString()> chooseOpenPath;
    std::function<QString(const QString &proposedName, const QString &extension)> chooseSavePath;
    std::function<void(const QString &message)> showProblem;

    void openFile();
    void saveOutputFile();
    // The find bar over the panes, while Find has shown it.
    [[nodiscard]] TextFindBar *findBar() const { return m_findBar; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildOpenMenu();
    void runFind(const TextFindCommand &command);
    void closeFind();
    void showFindMatch(const std::optional<TextRange> &range);
    void refreshResult();
    void refreshPanes();
    [[nodiscard]] FastTextView *makePane(DataFormat format, bool isEditable, const QString &text);
    [[nodiscard]] QComboBox *makePicker(const QString &label, const QString &tooltip);

    DocumentAnsweringHost m_host;
    ConverterViewModel *m_viewModel;
    const AppEnvironment *m_environment;
    QSplitter *m_splitter;
    QWidget *m_outputArea;
    FastTextView *m_input = nullptr;
    FastTextView *m_output = nullptr;
    QString m_inputIdentity;
    QString m_outputIdentity;
    // The result text the output pane shows (shared with the model's, so unchanged is cheap).
    QString m_shownOutput;
    CenteredMessageView *m_message = nullptr;
    QString m_messageTitle;
    QMenu *m_openMenu;
    QAction *m_saveAction = nullptr;
    QComboBox *m_inputPicker;
    QComboBox *m_outputPicker;
    TextFindBar *m_findBar = nullptr;
    bool m_findsInput = false;
    int m_findRevision = 0;
};
