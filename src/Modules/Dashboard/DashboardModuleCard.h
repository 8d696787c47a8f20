#pragma once

#include "Registry/Module.h"

#include <QPixmap>
#include <QWidget>

#include <functional>

class IconButton;

// One tool on the dashboard: icon, title and description on a rounded grey card, with a star in
// its top-trailing corner. A click on the card (not the star) selects the tool. The card paints
// its own text (dozens of cards are built with the first window, so they stay light).
class DashboardModuleCard final : public QWidget
{
    Q_OBJECT

public:
    DashboardModuleCard(Module module, int iconSize, bool isFavorite, std::function<void()> select,
                        std::function<void()> toggleFavorite, QWidget *parent = nullptr);

    [[nodiscard]] Module module() const { return m_module; }
    [[nodiscard]] bool isFavorite() const { return m_isFavorite; }
    [[nodiscard]] IconButton *starButton() const { return m_star; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyColors();
    [[nodiscard]] QFont titleFont() const;
    [[nodiscard]] int descriptionHeight(int textWidth) const;

    Module m_module;
    int m_iconSize;
    bool m_isFavorite;
    std::function<void()> m_select;
    std::function<void()> m_toggleFavorite;
    IconButton *m_star = nullptr;
    QPixmap m_icon;
    bool m_hovered = false;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};
