#pragma once

#include <QPushButton>

// The small plain button a JSON banner carries ("Repair", "Show", "Refresh"): the subheadline
// font, 5 points of inset left and right and 1 above and below, on white at an opacity that
// may differ between the light and the dark appearance, with corners of radius 4. Follows the
// appearance by itself.
class JSONBannerButton final : public QPushButton
{
    Q_OBJECT

public:
    JSONBannerButton(const QString &title, double lightOpacity, double darkOpacity,
                     QWidget *parent = nullptr);

    // The white's opacity in the appearance in force.
    [[nodiscard]] double backgroundOpacity() const;

private:
    void restyle();

    double m_lightOpacity;
    double m_darkOpacity;
};
