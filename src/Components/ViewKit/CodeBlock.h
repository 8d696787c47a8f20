#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// A command or snippet in monospaced, selectable text on a rounded panel, with a button that
// copies it (the port scanner's setup help shows the commands to run in a terminal).
class CodeBlock final : public QWidget
{
    Q_OBJECT
public:
    explicit CodeBlock(const QString &code, QWidget *parent = nullptr);

    [[nodiscard]] const QString &code() const { return m_code; }
    [[nodiscard]] QLabel *codeLabel() const { return m_label; }
    [[nodiscard]] QToolButton *copyButton() const { return m_copy; }
    // Replaces everything the clipboard held with the code as plain text.
    void copy();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_code;
    QLabel *m_label = nullptr;
    QToolButton *m_copy = nullptr;
};
