#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ManualSplit;

// A split whose orientation follows a flag (the regex tester's and the HTTP client's layout
// setting): vertical shows the panes top and bottom (ManualVSplit), otherwise side by side
// (ManualHSplit). Switching orientation replaces the split and keeps the fraction. The
// fraction is the caller's when it binds one; otherwise the view keeps its own, starting at
// 0.5, for as long as it lives.
class DynamicSplitView final : public QWidget
{
    Q_OBJECT
public:
    DynamicSplitView(bool isVertical, QWidget *first, QWidget *second, QWidget *parent = nullptr);

    void setVertical(bool isVertical);
    [[nodiscard]] bool isVertical() const { return m_isVertical; }

    // Uses the caller's fraction: drags go to ON_CHANGE, setFraction() shows its value.
    void bindFraction(double fraction, std::function<void(double)> onChange);
    void setFraction(double fraction);
    [[nodiscard]] double fraction() const;
    [[nodiscard]] double internalFraction() const { return m_internalFraction; }
    [[nodiscard]] ManualSplit *split() const { return m_split; }

private:
    void rebuild();

    bool m_isVertical = true;
    QPointer<QWidget> m_first;
    QPointer<QWidget> m_second;
    ManualSplit *m_split = nullptr;
    double m_internalFraction = 0.5;
    std::optional<double> m_externalFraction;
    std::function<void(double)> m_onExternalChange;
};
