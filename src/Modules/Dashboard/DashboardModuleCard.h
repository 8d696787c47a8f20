#pragma once

#include "Modules/Module.h"

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

// One tool on the dashboard: icon, title and description on a rounded grey card, with a star in
// its top-trailing corner. A click on the card (not the star) selects the tool.
class DashboardModuleCard final : public QWidget
{
    Q_OBJECT

public:
    DashboardModuleCard(Module module, int iconSize, bool isFavorite, std::function<void()> select,
                        std::function<void()> toggleFavorite, QWidget *parent = nullptr);

    [[nodiscard]] Module module() const { return m_module; }
    [[nodiscard]] bool isFavorite() const { return m_isFavorite; }
    [[nodiscard]] QToolButton *starButton() const { return m_star; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyColors();

    Module m_module;
    int m_iconSize;
    bool m_isFavorite;
    std::function<void()> m_select;
    std::function<void()> m_toggleFavorite;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    QToolButton *m_star = nullptr;
    bool m_hovered = false;
};
