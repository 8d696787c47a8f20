#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class DropAreaView;
class QLabel;
class QPushButton;
class QStackedLayout;

// A complete single-file chooser: takes one file dropped from the file manager (text/uri-list)
// or picked with "Browse File", keeps its path, tells the tool, then shows the file's name with
// "Change File". Drops are taken even while disabled; only the buttons are disabled.
class FileDropAreaView final : public QWidget
{
    Q_OBJECT
public:
    explicit FileDropAreaView(QWidget *parent = nullptr);

    // The chosen file's path; none shows the drop target.
    void setSelectedFile(const std::optional<QString> &path);
    [[nodiscard]] const std::optional<QString> &selectedFile() const { return m_selectedFile; }
    void setDisabled(bool disabled);
    // Called with the chosen path, after selectedFile() holds it.
    void setOnFileSelected(std::function<void(const QString &)> callback) { m_onFileSelected = std::move(callback); }

    [[nodiscard]] bool isDragging() const { return m_isDragging; }
    [[nodiscard]] DropAreaView *dropArea() const { return m_dropArea; }
    [[nodiscard]] QLabel *fileNameLabel() const { return m_fileName; }
    [[nodiscard]] QPushButton *changeButton() const { return m_changeButton; }

    // Asks the user for one file; replaceable so tests need no modal dialog.
    static std::function<std::optional<QString>(QWidget *)> chooseFile;

Q_SIGNALS:
    void selectedFileChanged();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void browse();
    void choose(const QString &path);
    void setDragging(bool dragging);
    void updateFileName();

    std::optional<QString> m_selectedFile;
    std::function<void(const QString &)> m_onFileSelected;
    bool m_isDragging = false;
    QStackedLayout *m_stack = nullptr;
    DropAreaView *m_dropArea = nullptr;
    QWidget *m_chosen = nullptr;
    QLabel *m_fileName = nullptr;
    QPushButton *m_changeButton = nullptr;
};
