#pragma once

#include <QFont>
#include <QIcon>
#include <QWidget>

// One drop zone of the quick drop window: a dark translucent panel with an
// icon and a shadowed caption. It only paints; its window handles the drops.
class BWDropFrame : public QWidget
{
    Q_OBJECT
public:
    BWDropFrame(const QString &caption, const QIcon &icon, QWidget *parent = nullptr);
    ~BWDropFrame() override;

    QString caption() const { return m_caption; }
    QFont captionFont() const { return m_font; }
    // Where the caption stands in a frame of the given size.
    QRect captionRect(const QSize &size) const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    QFont m_font;
    QIcon m_icon;
};
