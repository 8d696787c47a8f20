#pragma once

#include "Modules/Text/Regex/RegexViewModel.h"

#include <QWidget>

class CodeEditorView;
class DynamicSplitView;
class FastTextView;
class QLabel;
class QLineEdit;
class QStackedWidget;
class TabPicker;
struct AppEnvironment;
struct CodeEditorAppearance;

// The regex tester of one window: the coloured pattern above, the test data with its
// highlighted matches and the result tabs (Replace, List) below, side by side or stacked, and
// the Options menu. Built by the tool host with the window's identifier; main thread.
class RegexView final : public QWidget, public RegexTesterHost
{
    Q_OBJECT
public:
    RegexView(const QString &windowID, const AppEnvironment *environment, QWidget *parent = nullptr);

    [[nodiscard]] RegexViewModel *viewModel() const { return m_model; }
    [[nodiscard]] CodeEditorView *patternEditor() const { return m_pattern; }
    [[nodiscard]] CodeEditorView *testDataEditor() const { return m_testData; }
    [[nodiscard]] FastTextView *replaceOutput() const { return m_replaceOutput; }
    [[nodiscard]] FastTextView *listOutput() const { return m_listOutput; }
    [[nodiscard]] QLineEdit *replaceField() const { return m_replaceField; }
    [[nodiscard]] QLabel *stoppedNotice() const { return m_stopped; }
    [[nodiscard]] bool isDarkAppearance() const;

    [[nodiscard]] bool isOnScreen() const override { return isVisible(); }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    [[nodiscard]] CodeEditorAppearance editorAppearance() const;
    [[nodiscard]] QWidget *makeHeader(const QString &title, QWidget *editor);
    void restyle();
    void refreshInputs();
    void refreshResults();
    void rebuildOutputs();

    RegexViewModel *m_model;
    const AppEnvironment *m_environment;
    CodeEditorView *m_pattern = nullptr;
    CodeEditorView *m_testData = nullptr;
    DynamicSplitView *m_results = nullptr;
    TabPicker *m_tabs = nullptr;
    QStackedWidget *m_tabPages = nullptr;
    QLineEdit *m_replaceField = nullptr;
    QLabel *m_stopped = nullptr;
    QWidget *m_replacePage = nullptr;
    FastTextView *m_replaceOutput = nullptr;
    FastTextView *m_listOutput = nullptr;
    QAction *m_caseInsensitive = nullptr;
    QAction *m_multiline = nullptr;
    QAction *m_dotAll = nullptr;
    QAction *m_groups = nullptr;
    QAction *m_sideBySide = nullptr;
    QAction *m_stacked = nullptr;
    double m_resultFraction = 0.5;
    QString m_outputsTheme;
};
