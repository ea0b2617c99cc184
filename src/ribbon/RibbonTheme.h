#pragma once

#include <QColor>
#include <QString>

namespace Ribbon {

// The colours of one ribbon theme. Every ribbon widget paints from the
// theme of its bar, so a theme change reaches each part that shows it.
struct RibbonTheme
{
    QString name;
    // Window frame and the row behind the tabs.
    QColor frame;
    // The row of the quick access bar.
    QColor quickAccessTop;
    QColor quickAccessBottom;
    // Tabs.
    QColor tabText;
    QColor tabTextSelected;
    QColor tabHoverTop;
    QColor tabHoverBottom;
    QColor tabBorder;
    // The page below the tabs.
    QColor pageTop;
    QColor pageMiddle;
    QColor pageBottom;
    QColor pageBorder;
    // Groups and their captions.
    QColor groupTop;
    QColor groupBottom;
    QColor groupBorder;
    QColor captionTop;
    QColor captionBottom;
    QColor captionText;
    // Buttons.
    QColor buttonText;
    QColor buttonTextDisabled;
    QColor hoverTop;
    QColor hoverBottom;
    QColor hoverBorder;
    QColor pressedTop;
    QColor pressedBottom;
    QColor pressedBorder;
    QColor checkedTop;
    QColor checkedBottom;
    QColor checkedBorder;
    QColor separator;
    // The system button (round in the 2007 look, a "File" tab otherwise).
    QColor systemTop;
    QColor systemBottom;
    QColor systemBorder;
    QColor systemText;
    // Menus the ribbon shows.
    QColor menuBackground;
    QColor menuText;

    // Themes 0..count()-1; any other number gives theme 0.
    static const RibbonTheme &forOptionStyle(int optionStyle);
    static int count();
    static bool isKnown(int optionStyle);
};

} // namespace Ribbon
