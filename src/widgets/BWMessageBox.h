#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The application's dialog for questions and notices. exec() returns 1 for
// the accept button, 2 for the info button and 0 otherwise.
class BWMessageBox : public QDialog
{
    Q_OBJECT
public:
    explicit BWMessageBox(QWidget *parent = nullptr);
    ~BWMessageBox() override;

    // The window a box about near stands over: near's window, or, for a
    // translucent tool window (whose transparent look its children would
    // take, black buttons and all), the window it belongs to.
    static QWidget *windowOver(QWidget *near);

    void setText(const QString &text);
    void setInformativeText(const QString &text);
    void setAcceptButtonText(const QString &text);
    void setRejectButtonText(const QString &text);
    void setInfoButtonText(const QString &text);

    QString text() const;
    QString informativeText() const;
    QSize dialogSize() const;

    int exec() override;

    QPushButton *acceptButton() const { return m_acceptButton; }
    QPushButton *infoButton() const { return m_infoButton; }
    QPushButton *rejectButton() const { return m_rejectButton; }

public Q_SLOTS:
    void infoButtonClicked();

private:
    QLabel *m_iconLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_informativeLabel = nullptr;
    QPushButton *m_acceptButton = nullptr;
    QPushButton *m_infoButton = nullptr;
    QPushButton *m_rejectButton = nullptr;
};
