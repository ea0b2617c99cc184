#pragma once

#include <QWidget>

class QPainter;

// Paints the date strip's background beside the strip, without segments.
class BWDateSegmentFiller : public QWidget
{
    Q_OBJECT
public:
    explicit BWDateSegmentFiller(QWidget *parent = nullptr);
    ~BWDateSegmentFiller() override;

    // The dark gradient of an unselected segment over the given rectangle.
    static QLinearGradient backgroundGradient(const QRect &rect, const QColor &top, const QColor &bottom);
    // The shadow band along the bottom eight rows of the rectangle.
    static void paintBottomBand(QPainter *painter, const QRect &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
};
