#pragma once

#include <QDialog>
#include <QPointer>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class IconButton;
class ReviewSubmitter;
class BusyIndicator;

// The in-app rating sheet: five stars (five at first), an optional name and review, Cancel and
// Submit. A successful submission closes the sheet; a failed one keeps it open with the error
// shown, so the user knows the review was not sent and can try again.
class RateAppSheet final : public QDialog
{
    Q_OBJECT

public:
    explicit RateAppSheet(ReviewSubmitter &submitter, QWidget *parent = nullptr);
    ~RateAppSheet() override;

    [[nodiscard]] int rating() const { return m_rating; }
    void setRating(int rating);
    [[nodiscard]] bool isSubmitting() const { return m_isSubmitting; }
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] QLineEdit *nameField() const { return m_name; }
    [[nodiscard]] QLineEdit *reviewField() const { return m_review; }
    [[nodiscard]] QPushButton *submitButton() const { return m_submit; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_cancel; }
    [[nodiscard]] const std::array<IconButton *, 5> &stars() const { return m_stars; }

    void submit();

private:
    void setSubmitting(bool submitting);
    void updateStars();
    void finished(const std::optional<QString> &error);

    ReviewSubmitter &m_submitter;
    int m_rating = 5;
    bool m_isSubmitting = false;
    std::array<IconButton *, 5> m_stars {};
    QLineEdit *m_name = nullptr;
    QLineEdit *m_review = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_submit = nullptr;
    QLabel *m_error = nullptr;
    BusyIndicator *m_spinner = nullptr;
    // Set while this sheet lives, so a late completion never touches a closed one.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
