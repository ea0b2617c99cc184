#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Sets, changes or deletes the password of one protection level or the
// universal password. It stores nothing itself: it only refuses to accept
// while the confirmation differs from the new password or, for a level that
// has a password, while the current password is wrong. The caller then
// stores newPassword() (an empty one deletes the password).
class BWChangePasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BWChangePasswordDialog(QWidget *parent = nullptr);
    ~BWChangePasswordDialog() override;

    void setLevel(int level);
    int level() const { return m_level; }
    QString newPassword() const;

    QPushButton *acceptButton() const { return m_acceptButton; }

private Q_SLOTS:
    void verifyInputAndAccept();

private:
    QLabel *m_heading = nullptr;
    QLineEdit *m_currentPassword = nullptr;
    QLineEdit *m_newPassword = nullptr;
    QLineEdit *m_confirmPassword = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_acceptButton = nullptr;
    int m_level = 0;
};
