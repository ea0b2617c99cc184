#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Unlocks a protection level: the typed password is looked up among the
// level passwords (universal first, then from level 5 down) and the first
// level it belongs to becomes authenticationLevel(). The caller applies that
// level when exec() returned 1; it is never stored.
class BWAuthenticateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BWAuthenticateDialog(QWidget *parent = nullptr);
    ~BWAuthenticateDialog() override;

    int authenticationLevel() const { return m_level; }

    QPushButton *acceptButton() const { return m_acceptButton; }

private Q_SLOTS:
    void verifyInputAndAccept();

private:
    QLabel *m_heading = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_acceptButton = nullptr;
    int m_level = 0;
};
