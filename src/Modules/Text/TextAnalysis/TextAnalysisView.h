#pragma once

#include "Modules/Text/TextAnalysis/TextAnalysisViewModel.h"

#include <QWidget>

class FastTextView;
class QGridLayout;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;
class TextFindBar;
struct AppEnvironment;

// The text inspector of one window: the editable text (with the find bar over it) beside the
// statistics pane with its four collapsible sections (Counts, Tokens, Time Estimates,
// Encoding), under a toolbar with the Open menu and Find. Files dropped on the text are
// loaded. Built by the tool host with the window's identifier; main thread.
class TextInspectorView final : public QWidget, public TextInspectorHost
{
    Q_OBJECT
public:
    TextInspectorView(const QString &windowID, const AppEnvironment *environment, QWidget *parent = nullptr);

    [[nodiscard]] TextInspectorViewModel *viewModel() const { return m_model; }
    [[nodiscard]] FastTextView *textPane() const { return m_text; }
    // The value shown in a row of the statistics pane, by its label.
    [[nodiscard]] QString rowValue(const QString &label) const;
    [[nodiscard]] QWidget *tokenSection() const { return m_tokenRows; }

    // Replaceable so tests can answer the panel.
    std::function<std::optional<QString>()> chooseOpenPath;

    [[nodiscard]] bool hasKeyWindow() const override;
    [[nodiscard]] bool isKeyWindow() const override;
    [[nodiscard]] bool isOnScreen() const override { return isVisible(); }
    void presentOpenPanel(std::function<void(std::optional<QString>)> completion) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeSection(const QString &title, TextInspectorSection section, QWidget *content,
                         QWidget *accessory = nullptr);
    QLabel *addRow(QGridLayout *grid, const QString &label);
    void refreshStats();
    void refreshTokens();
    void refreshFind();
    void rebuildOpenMenu();
    void presentTokenSettings();

    TextInspectorViewModel *m_model;
    const AppEnvironment *m_environment;
    QVBoxLayout *m_editorLayout = nullptr;
    QWidget *m_editorPane = nullptr;
    FastTextView *m_text = nullptr;
    TextFindBar *m_findBar = nullptr;
    QMenu *m_openMenu = nullptr;
    QHash<QString, QLabel *> m_values;
    QWidget *m_tokenRows = nullptr;
    QList<QPair<TextInspectorSection, QWidget *>> m_sectionBodies;
    bool m_appeared = false;
};
