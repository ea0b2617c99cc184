#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QWidget>

// Paints a small rounded count badge into a pixmap. Never shown itself:
// users keep one, set its style and colours, and ask for pixmaps.
class BWTagLabel : public QWidget
{
    Q_OBJECT
public:
    explicit BWTagLabel(QWidget *parent = nullptr);
    ~BWTagLabel() override;

    // 0: 30 x 12 gradient badge; 2: 28 x 14 solid badge; any other: 30 x 14
    // gradient badge four pixels from the left, room for a marker dot.
    // Wider numbers widen the badge to the right.
    void setTagStyle(int style);
    int tagStyle() const { return m_tagStyle; }
    void setColors(const QColor &top, const QColor &middle, const QColor &bottom);
    void setTextColor(const QColor &colour);
    QFont badgeFont() const { return m_font; }

    // The style's badge, and the badge of a number: the style's while it
    // holds the number (four digits), else as wide as the number with a
    // margin on each side.
    QRect badgeRect() const;
    QRect badgeRect(int number) const;
    // Marker 1 adds a yellow dot at the badge's left end, 2 and more a red
    // one. The pixmap ends with the badge (badgeRect(number)).
    QPixmap badgePixmap(int number, int marker) const;

private:
    QColor m_topColour { 255, 71, 83 };
    QColor m_middleColour { 222, 8, 20 };
    QColor m_bottomColour { 190, 0, 0 };
    int m_tagStyle = 0;
    QColor m_textColour { Qt::white };
    QFont m_font;
};
