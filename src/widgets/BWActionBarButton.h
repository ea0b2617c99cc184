#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class BWPopOver;
class QLineEdit;

// A small painted push button in four looks, chosen by its type:
//   0 spacer of the dark action bar (32 x 58)
//   1 command of the dark action bar, icon over caption (58 x 58, or 75 x 58
//     for captions longer than 10 characters)
//   2 small icon button beside an editor field (12 x 12)
//   3 pop-up button beside an editor field (the pixmap's size)
// Types 2 and 3 clear a tied line edit or toggle a tied pop-over when
// released. Every press first asks for all pop-overs to close.
class BWActionBarButton : public QWidget
{
    Q_OBJECT
public:
    BWActionBarButton(int type, const QString &text, const QPixmap &pixmap, QWidget *parent = nullptr);
    ~BWActionBarButton() override;

    int type() const { return m_type; }
    QString text() const { return m_text; }
    QPixmap pixmap() const { return m_pixmap; }

    void setText(const QString &text);
    void setPixmap(const QPixmap &pixmap);
    // Neither is owned; a tied line edit wins over a tied pop-over.
    void setLineEdit(QLineEdit *edit);
    void setPicker(BWPopOver *picker);
    QLineEdit *lineEdit() const;
    BWPopOver *picker() const;

    bool isPressed() const { return m_pressed; }
    bool isArmed() const { return m_armed; }
    bool isHovered() const { return m_hovered; }

    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A press and a release over the button.
    void triggered();
    // Sent at every press, before anything else happens.
    void closeAllPickers();

public Q_SLOTS:
    void closePicker();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool isFieldButton() const { return m_type == 2 || m_type == 3; }
    void togglePicker();
    void openPicker();
    void paintDarkBar(QPainter *painter);
    void paintCaption(QPainter *painter);

    int m_type;
    QString m_text;
    QPixmap m_pixmap;
    QPointer<QLineEdit> m_lineEdit;
    QPointer<BWPopOver> m_picker;
    bool m_pressed = false;
    bool m_armed = false;
    bool m_hovered = false;
    // Whether the tied pop-over was open when the button went down: a
    // receiver of closeAllPickers() may have closed it since, and the
    // release must then leave it closed rather than open it again.
    bool m_pickerOpenAtPress = false;
};
