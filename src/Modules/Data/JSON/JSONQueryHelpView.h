#pragma once

#include <QDialog>

class QTextBrowser;

// The JSONPath help sheet of the query tab: a title row with Done over the bundled help
// document rendered from Markdown. Escape closes it as Done does.
class JSONQueryHelpView final : public QDialog
{
    Q_OBJECT

public:
    explicit JSONQueryHelpView(QWidget *parent = nullptr);
    [[nodiscard]] QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser = nullptr;
};
