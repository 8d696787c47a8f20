#pragma once

#include <QAbstractScrollArea>
#include <QPointer>

class HexViewerModel;
class SettingsManager;
class ThemeManager;

// The dump pane: draws only the rows in view, reading them from the model as they come into
// view, so a file of any size scrolls at once. Shows the model's message instead when there is
// one, and nothing while the file is being opened. Font and colours follow the editor settings
// and the theme.
class HexDumpView final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    HexDumpView(HexViewerModel *model, ThemeManager *themes, SettingsManager *settings,
                QWidget *parent = nullptr);

    // The rows the viewport shows now (first row, count).
    [[nodiscard]] std::pair<qint64, qint64> visibleRows() const;
    [[nodiscard]] qint64 firstVisibleRow() const;
    void scrollToRow(qint64 row);
    [[nodiscard]] QString visibleText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void applyAppearance();
    [[nodiscard]] int rowHeight() const;
    [[nodiscard]] qint64 rowsPerStep() const;

    HexViewerModel *m_model;
    QPointer<ThemeManager> m_themes;
    QPointer<SettingsManager> m_settings;
    QColor m_text;
    QColor m_background;
};
