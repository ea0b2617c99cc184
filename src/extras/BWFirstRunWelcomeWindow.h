#pragma once

#include <QDialog>

class QCheckBox;

// The "Welcome" window shown at start while its box is checked.
class BWFirstRunWelcomeWindow : public QDialog
{
    Q_OBJECT
public:
    explicit BWFirstRunWelcomeWindow(QWidget *parent = nullptr);
    ~BWFirstRunWelcomeWindow() override;

    QCheckBox *showAtStartBox() const { return m_showAtStart; }

private Q_SLOTS:
    void showAtStartToggled(bool checked);

private:
    QCheckBox *m_showAtStart = nullptr;
};
