#pragma once

#include <QWidget>

class CronExpressionField;
class CronFieldIndicator;
class CronInspectorViewModel;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QFrame;

// The cron inspector tool of one window: the expression field with its five-cell indicator,
// the summary or the error, and the next five run times, with a presets menu above. Built by the
// tool host with the window's identifier; main thread.
class CronInspectorView final : public QWidget
{
    Q_OBJECT
public:
    explicit CronInspectorView(const QString &windowID, QWidget *parent = nullptr);

    [[nodiscard]] CronInspectorViewModel *viewModel() const { return m_viewModel; }
    [[nodiscard]] QLineEdit *expressionField() const;
    [[nodiscard]] QLabel *summaryLabel() const { return m_summary; }
    [[nodiscard]] QStringList shownRuns() const;
    [[nodiscard]] QString emptyRunsText() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void restyle();

    CronInspectorViewModel *m_viewModel;
    CronExpressionField *m_field;
    CronFieldIndicator *m_indicator;
    QLabel *m_summary;
    QLabel *m_errorIcon;
    QWidget *m_errorRow;
    QLabel *m_error;
    QLabel *m_heading;
    QFrame *m_runs;
    QVBoxLayout *m_runsLayout;
    QLabel *m_emptyRuns;
};
