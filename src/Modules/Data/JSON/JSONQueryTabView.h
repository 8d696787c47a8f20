#pragma once

#include "Modules/Data/JSON/JSONQueryTabModel.h"

#include <QPointer>
#include <QWidget>

class BusyIndicator;
class FastTextView;
class QSplitter;
class QToolButton;
class QVBoxLayout;
class SettingsManager;
class StatusBannerView;
class ThemeManager;

// The side panel's query tab: the language menu, Run, Stop and help, the expression editor
// with its failure banner, and the read-only result with its copy button and the delayed
// progress indicator. Its state is a JSONQueryTabModel living as long as the tab. Main thread.
class JSONQueryTabView final : public QWidget
{
    Q_OBJECT

public:
    JSONQueryTabView(JSONQueryTabModel::Bindings bindings, JSONDocumentSession *session,
                     ThemeManager *themeManager, SettingsManager *settingsManager, QWidget *parent = nullptr);
    ~JSONQueryTabView() override;

    [[nodiscard]] JSONQueryTabModel *model() const { return m_model; }
    [[nodiscard]] FastTextView *expressionEditor() const { return m_expression; }
    [[nodiscard]] FastTextView *resultView() const { return m_result; }
    [[nodiscard]] QToolButton *runButton() const { return m_run; }
    [[nodiscard]] StatusBannerView *errorBanner() const { return m_errorBanner; }
    void showHelp();
    void copyResultToPasteboard();

    // Where the JMESPath tutorial lives: a setting ("json.jmesPathTutorialURL"), by default the
    // project's page.
    [[nodiscard]] static QString jmesPathTutorialURL();

private:
    void rebuildExpressionEditor();
    void rebuildResultView();
    void refresh();
    [[nodiscard]] QString themeKey() const;

    JSONQueryTabModel *m_model = nullptr;
    QPointer<ThemeManager> m_themeManager;
    QPointer<SettingsManager> m_settingsManager;
    QToolButton *m_engineMenu = nullptr;
    QToolButton *m_run = nullptr;
    QToolButton *m_stop = nullptr;
    QToolButton *m_help = nullptr;
    QToolButton *m_copy = nullptr;
    QVBoxLayout *m_queryPane = nullptr;
    QVBoxLayout *m_resultStack = nullptr;
    FastTextView *m_expression = nullptr;
    FastTextView *m_result = nullptr;
    StatusBannerView *m_errorBanner = nullptr;
    QWidget *m_spinner = nullptr;
    QString m_expressionIdentity;
    QString m_resultIdentity;
};
