#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

// The JSON tool's banners (the parse error under the editor, the draft failure, the outline's
// out-of-date notice): a tinted strip with a message and at most one small action button.
// Stands in for the view kit's status banner until that one is merged.
class JSONStatusBanner final : public QFrame
{
    Q_OBJECT

public:
    enum class Kind { error, warning, info };

    explicit JSONStatusBanner(Kind kind, QWidget *parent = nullptr);

    void setMessage(const QString &message);
    [[nodiscard]] QString message() const;
    // An empty title hides the button.
    void setActionTitle(const QString &title);
    [[nodiscard]] QString actionTitle() const;
    [[nodiscard]] QPushButton *actionButton() const { return m_button; }
    // The editor background the banner is tinted against.
    void setBackgroundColor(const QColor &background);

Q_SIGNALS:
    void actionTriggered();

private:
    Kind m_kind;
    QLabel *m_icon = nullptr;
    QLabel *m_label = nullptr;
    QPushButton *m_button = nullptr;
};
