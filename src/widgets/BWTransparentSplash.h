#pragma once

#include <QColor>
#include <QLabel>

// Frameless, translucent start-up banner with one progress line under it.
class BWTransparentSplash : public QLabel
{
    Q_OBJECT
public:
    explicit BWTransparentSplash(QWidget *parent = nullptr);
    ~BWTransparentSplash() override;

    // Stores the line and repaints at once: the event loop is not running yet.
    void showMessage(const QString &message, int alignment, const QColor &colour);
    void showCentered();

    QString message() const { return m_message; }
    QColor messageColour() const { return m_colour; }
    int messageAlignment() const { return m_alignment; }

    // Where showCentered puts a splash of the given size on a screen.
    static QRect centeredGeometry(const QSize &splash, const QRect &screen);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_message;
    QColor m_colour;
    int m_alignment = 0;
};
