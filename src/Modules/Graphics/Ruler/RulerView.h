#pragma once

#include "Modules/Graphics/Ruler/RulerViewModel.h"

#include <QWidget>

class DropAreaView;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class RulerCanvasView;

// The ruler of one window: the toolbar, the drop area or the canvas, and the error banner at
// the bottom. It shows the model and forwards to it.
class RulerView final : public QWidget, private RulerHost
{
    Q_OBJECT
public:
    RulerView(const QString &windowID, QWidget *parent = nullptr);

    [[nodiscard]] RulerViewModel *model() const { return m_model; }
    [[nodiscard]] RulerCanvasView *canvas() const { return m_canvas; }
    [[nodiscard]] DropAreaView *dropArea() const { return m_drop; }
    [[nodiscard]] QLabel *banner() const { return m_banner; }
    [[nodiscard]] QToolButton *toolButton(const QString &title) const;
    [[nodiscard]] QMenu *exportMenu() const { return m_exportMenu; }

    void openImage();

    // Where the save panel answers in tests: a path, or empty for a cancel. Unset shows a dialog.
    std::function<std::optional<QString>(const QString &)> exportFileChooser;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QList<QUrl> clipboardFileURLs() override;
    QImage clipboardImage() override;
    void copyImageToClipboard(const QImage &image) override;
    std::optional<QString> chooseExportFile(const QString &proposedName) override;
    RulerExportRenderer::Appearance appearance() override;

    QToolButton *addButton(const QString &title, const QString &icon, const QString &help);
    void refresh();
    void placeBanner();

    RulerViewModel *m_model;
    QWidget *m_bar = nullptr;
    QList<QToolButton *> m_imageButtons;
    QList<QToolButton *> m_buttons;
    QMenu *m_exportMenu = nullptr;
    QAction *m_snap = nullptr;
    QStackedWidget *m_stack = nullptr;
    DropAreaView *m_drop = nullptr;
    RulerCanvasView *m_canvas = nullptr;
    QLabel *m_banner = nullptr;
};
