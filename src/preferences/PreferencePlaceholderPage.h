#pragma once

#include <QWidget>

// Stands in the Options dialog for a page this build does not have yet, so
// that the icon row and the page indexes stay the same.
class PreferencePlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    explicit PreferencePlaceholderPage(const QString &title, QWidget *parent = nullptr);
    ~PreferencePlaceholderPage() override;

    QString title() const { return m_title; }

private:
    QString m_title;
};
