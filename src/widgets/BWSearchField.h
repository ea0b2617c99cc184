#pragma once

#include <QLineEdit>

// The search box: a line edit on a light gradient with a magnifier at its
// right end while empty and a clear button there while it holds text. A
// release over that end emits clearClicked(); the owner clears the text.
class BWSearchField : public QLineEdit
{
    Q_OBJECT
public:
    explicit BWSearchField(QWidget *parent = nullptr);
    ~BWSearchField() override;

    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void clearClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
