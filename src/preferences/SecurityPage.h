#pragma once

#include <QWidget>

class QPushButton;

// The "Security" page of the Options dialog: one button per protection
// level 0 to 5 and one for the universal password, each reading "Set..." or
// "Change..." as the level has a password or not. A click opens the
// change-password dialog and stores its result. Setting a password never
// changes the level that is unlocked at the moment.
class SecurityPage : public QWidget
{
    Q_OBJECT
public:
    explicit SecurityPage(QWidget *parent = nullptr);
    ~SecurityPage() override;

    // The button of a level (0 to 5, or 99 for the universal password).
    QPushButton *button(int level) const;

    void verifyButtons();

public Q_SLOTS:
    void showPasswordDialogForLevel(int level);

private Q_SLOTS:
    void showPasswordDialogForLevel0();
    void showPasswordDialogForLevel1();
    void showPasswordDialogForLevel2();
    void showPasswordDialogForLevel3();
    void showPasswordDialogForLevel4();
    void showPasswordDialogForLevel5();
    void showPasswordDialogForLevel99();

private:
    QPushButton *m_universalButton = nullptr;
    QPushButton *m_levelButtons[6] = {};
};
