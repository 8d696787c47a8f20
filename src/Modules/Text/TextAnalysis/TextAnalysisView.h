#pragma once

#include "Components/Document/DocumentWindowHost.h"
#include "Modules/Text/TextAnalysis/TextAnalysisViewModel.h"

#include <QWidget>

class FastTextView;
class QGridLayout;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;
struct AppEnvironment;

// The text inspector of one window: the editable text (with the find bar over it) beside the
// statistics pane with its four collapsible sections (Counts, Tokens, Time Estimates,
// Encoding), under a toolbar with the Open menu and Find. Files dropped on the text are
// loaded. Built by the tool host with the window's identifier; main thread.
class TextInspectorView final : public QWidget
{
    Q_OBJECT
public:
    TextInspectorView(const QString &windowID, const AppEnvironment *environment, QWidget *parent = nullptr);

    [[nodiscard]] TextInspectorViewModel *viewModel() const { return m_model; }
    [[nodiscard]] FastTextView *textPane() const { return m_text; }
    // The value shown in a row of the statistics pane, by its label.
    [[nodiscard]] QString rowValue(const QString &label) const;
    [[nodiscard]] QWidget *tokenSection() const { return m_tokenRows; }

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

    const AppEnvironment *m_environment;
    DocumentWindowHost m_host;
    TextInspectorViewModel *m_model = nullptr;
    QVBoxLayout *m_editorLayout = nullptr;
    QWidget *m_editorPane = nullptr;
    FastTextView *m_text = nullptr;
    QPointer<TextFindBar> m_findBar;
    QMenu *m_openMenu = nullptr;
    QHash<QString, QLabel *> m_values;
    QWidget *m_tokenRows = nullptr;
    QList<QPair<TextInspectorSection, QWidget *>> m_sectionBodies;
    bool m_appeared = false;
};
