#pragma once

#include <QDialog>

class QTextBrowser;

// A help sheet: a title row with Done over a Markdown document of the application's resources,
// rendered like every Markdown page of the application. Links open in the browser; Escape
// closes it as Done does. Used by the JSON editor's query help and the IP location setup.
class MarkdownHelpSheet final : public QDialog
{
    Q_OBJECT
public:
    MarkdownHelpSheet(const QString &title, const QString &markdown, QSize minimumSize, QWidget *parent = nullptr);

    [[nodiscard]] QTextBrowser *browser() const { return m_browser; }

    // The resource at PATH (":/JSON/JSONPathHelp.md") as UTF-8, or "Help content not found".
    [[nodiscard]] static QString helpText(const QString &path);

private:
    QTextBrowser *m_browser = nullptr;
};
