#pragma once

#include <QMainWindow>

namespace Ribbon {

class RibbonBar;

// A main window with one ribbon bar in place of a menu bar. A RibbonStyle
// given to the window with setStyle themes the ribbon; with the bar's
// frame theme on, the window's frame takes the theme's colour too.
class RibbonMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit RibbonMainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~RibbonMainWindow() override;

    RibbonBar *ribbonBar() const;

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintFrame();

    RibbonBar *m_ribbonBar;
};

} // namespace Ribbon
