#pragma once

#include <QDialog>

class QLabel;

// The about box: the product picture with the running version written on
// it, the copyright notice and a link to the maker's web site.
class BWAboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BWAboutDialog(QWidget *parent = nullptr);
    ~BWAboutDialog() override;

    QLabel *pictureLabel() const { return m_picture; }
    QLabel *copyrightLabel() const { return m_copyright; }
    QLabel *webLinkLabel() const { return m_webLink; }
    QLabel *versionLabel() const { return m_version; }

public Q_SLOTS:
    void showWebSite(const QString &link);

private:
    QLabel *m_picture = nullptr;
    QLabel *m_copyright = nullptr;
    QLabel *m_webLink = nullptr;
    QLabel *m_version = nullptr;
};
