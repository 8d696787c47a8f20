#pragma once

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class CityRowWidget;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class TimeInspectorViewModel;
class TimezonePickerPanel;

// The time inspector tool of one window: the input bar, then the local time and every listed
// city with its zone, time and hour strip; a 12h/24h switch and "Add timezone" above, the
// time-zone picker over the whole screen when open. Rows are reordered by dragging. Built by
// the tool host with the window's identifier; main thread.
class TimeInspectorView final : public QWidget
{
    Q_OBJECT
public:
    explicit TimeInspectorView(const QString &windowID, QWidget *parent = nullptr);
    ~TimeInspectorView() override;

    [[nodiscard]] TimeInspectorViewModel *viewModel() const { return m_viewModel; }
    [[nodiscard]] QLineEdit *inputField() const { return m_input; }
    [[nodiscard]] TimezonePickerPanel *pickerPanel() const { return m_picker; }
    // The rows on screen, top to bottom: "title|abbreviation|time".
    [[nodiscard]] QStringList shownRows() const;
    [[nodiscard]] bool isWarningShown() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshRows();
    void refreshTimes();
    void refreshFormat();
    void refreshPicker();

    TimeInspectorViewModel *m_viewModel;
    QLineEdit *m_input;
    QLabel *m_warning;
    QButtonGroup *m_format;
    QToolButton *m_twelve;
    QToolButton *m_twentyFour;
    QWidget *m_rowsHost;
    QVBoxLayout *m_rowsLayout;
    CityRowWidget *m_localRow = nullptr;
    QHash<QUuid, QPointer<CityRowWidget>> m_rows;
    TimezonePickerPanel *m_picker = nullptr;
    bool m_appeared = false;
};
