#pragma once

#include <QWidget>

class QToolButton;

// A titled section whose content opens and closes with a click on its title.
class DisclosureSection final : public QWidget
{
    Q_OBJECT

public:
    DisclosureSection(const QString &title, QWidget *content, QWidget *parent = nullptr);

    [[nodiscard]] bool isExpanded() const;
    void setExpanded(bool expanded);
    [[nodiscard]] QToolButton *titleButton() const { return m_title; }
    [[nodiscard]] QWidget *content() const { return m_content; }

Q_SIGNALS:
    void toggled(bool expanded);

private:
    QToolButton *m_title;
    QWidget *m_content;
};
