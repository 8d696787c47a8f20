#pragma once

#include "Modules/Text/TextCompare/TextCompareViewModel.h"

#include <QWidget>

class QLabel;
class CenteredMessageView;
class DiffResultView;
class FastTextView;
class TabPicker;
class QFrame;
struct AppEnvironment;

// The text compare tool of one window: the two editable texts side by side over the unified
// rendering of their differences, under a toolbar with Open Left, Open Right, Swap Texts and
// the Line/Word picker. "No Text to Compare" shows while either text is empty, and a
// "Generating diff..." overlay while a run has lasted half a second. Built by the tool host
// with the window's identifier; main thread.
class TextCompareView final : public QWidget, public TextCompareHost
{
    Q_OBJECT
public:
    TextCompareView(const QString &windowID, const AppEnvironment *environment, QWidget *parent = nullptr);

    [[nodiscard]] TextCompareViewModel *viewModel() const { return m_model; }
    [[nodiscard]] FastTextView *leftPane() const { return m_left; }
    [[nodiscard]] FastTextView *rightPane() const { return m_right; }
    [[nodiscard]] DiffResultView *resultView() const { return m_result; }
    [[nodiscard]] bool isShowingEmptyMessage() const;
    [[nodiscard]] bool isShowingOverlay() const;
    // The note above the result that it may show more changes than the fewest.
    [[nodiscard]] bool isShowingCutOffNote() const;

    // Replaceable so tests can answer the panel.
    std::function<std::optional<QString>()> chooseOpenPath;

    void presentOpenPanel(std::function<void(std::optional<QString>)> completion) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refreshTexts();
    void refreshResult();

    TextCompareViewModel *m_model;
    const AppEnvironment *m_environment;
    FastTextView *m_left = nullptr;
    FastTextView *m_right = nullptr;
    DiffResultView *m_result = nullptr;
    CenteredMessageView *m_message = nullptr;
    QFrame *m_overlay = nullptr;
    QLabel *m_cutOffNote = nullptr;
    TabPicker *m_modePicker = nullptr;
    bool m_watching = false;
};
