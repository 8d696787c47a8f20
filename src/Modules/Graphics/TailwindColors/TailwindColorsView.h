#pragma once

#include <QWidget>

#include <optional>

class QTimer;

// The Tailwind Colors reference: 26 families of 11 swatches under a pinned row of shade
// numbers. A click copies the swatch's hex code and marks it with a check for one second.
class TailwindColorsView final : public QWidget
{
    Q_OBJECT

public:
    explicit TailwindColorsView(QWidget *parent = nullptr);

    [[nodiscard]] std::optional<quint64> copiedColorID() const { return m_copied; }
    // The swatch of an entry, for tests and accessibility.
    [[nodiscard]] QWidget *swatch(quint64 id) const;
    void showCopiedState(quint64 id);

private:
    std::optional<quint64> m_copied;
    QHash<quint64, QWidget *> m_swatches;
};
