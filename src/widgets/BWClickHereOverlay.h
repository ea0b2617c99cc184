#pragma once

#include <QWidget>

// A transparent layer over the main window on a first run that points at the
// place to add a first action. Mouse input passes through to the widgets below.
class BWClickHereOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit BWClickHereOverlay(QWidget *parent = nullptr);
    ~BWClickHereOverlay() override;

    static QString hintPicturePath();
    // The picture's place: 47 pixels from the left, its lower edge 200 pixels
    // above the overlay's.
    static QRect hintRect(const QSize &overlaySize);

protected:
    void paintEvent(QPaintEvent *event) override;
};
