#pragma once

#include <QPlainTextEdit>
#include <QWidget>

class FeedbackPresenter;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// The message editor of the feedback window: a paste never brings in more text than the message
// may hold, so a huge paste is cut before it is laid out.
class FeedbackMessageEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override;
};

// The "Send Feedback" window: the form (kind, message, address, send) and, once sent, the thanks.
// 460 wide, as tall as its content. Return sends unless the message editor has the focus (there it
// starts a new line); Ctrl+Return sends from anywhere; Escape cancels.
class FeedbackWindow : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Send Feedback");
    static constexpr int windowWidth = 460, padding = 22;

    explicit FeedbackWindow(FeedbackPresenter& presenter, QWidget* parent = nullptr);

    FeedbackPresenter& presenter() const { return m_presenter; }
    QAbstractButton* kindButton(int index) const;
    FeedbackMessageEditor* messageEditor() const { return m_message; }
    QLineEdit* emailField() const { return m_email; }
    QLabel* addressWarning() const { return m_warning; }
    QLabel* failureRow() const { return m_failureText; }
    QLabel* failureLabel() const { return m_failureText; }
    QPushButton* emailInsteadButton() const { return m_emailInstead; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* sendButton() const { return m_send; }
    QProgressBar* sendingIndicator() const { return m_sending; }
    QWidget* form() const { return m_form; }
    QWidget* thanks() const { return m_thanks; }
    QLabel* thanksLabel() const { return m_thanksText; }
    QPushButton* doneButton() const { return m_done; }
    bool showsThanks() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildForm();
    QWidget* buildThanks();
    void showState();
    void primaryAction();
    void fitHeight();
    static int pageHeight(QWidget* page);

    FeedbackPresenter& m_presenter;
    QStackedWidget* m_pages;
    QWidget* m_form;
    QWidget* m_thanks;
    QButtonGroup* m_kinds;
    FeedbackMessageEditor* m_message;
    QLineEdit* m_email;
    QLabel* m_warning;
    QWidget* m_failure;
    QLabel* m_failureText;
    QPushButton* m_emailInstead;
    QPushButton* m_cancel;
    QPushButton* m_send;
    QProgressBar* m_sending;
    QLabel* m_thanksText;
    QPushButton* m_done;
};
