#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class CenteredMessageView;
class QGridLayout;

// A pane with a CenteredMessageView laid over its content ("No Result", an error under a
// warning symbol): the content fills the cell and the message, when set, is drawn on top and
// lets clicks through. The message is made anew only when its title or icon changes.
class OverlayMessagePane final : public QWidget
{
    Q_OBJECT
public:
    explicit OverlayMessagePane(QWidget *parent = nullptr);

    // Puts CONTENT in the cell (the previous content is deleted).
    void setContent(QWidget *content);
    [[nodiscard]] QWidget *content() const { return m_content; }
    // Shows TITLE over the content, or nothing.
    void setMessage(const std::optional<QString> &title, const std::optional<QString> &systemIcon = {});
    [[nodiscard]] QString messageTitle() const { return m_message ? m_title : QString(); }
    [[nodiscard]] CenteredMessageView *messageView() const { return m_message; }
    // Hides the content while a message shows (a pane that has nothing under its message).
    void setHidesContentUnderMessage(bool hides) { m_hidesContent = hides; }

private:
    QGridLayout *m_grid;
    QWidget *m_content = nullptr;
    CenteredMessageView *m_message = nullptr;
    QString m_title;
    std::optional<QString> m_icon;
    bool m_hidesContent = false;
};
