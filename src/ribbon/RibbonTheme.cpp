/*
 * Holds the colour tables of the ribbon's built-in themes and looks them up by option style
 * number. One builder function per theme fills a RibbonTheme by value, and most of them end with a
 * helper that sets the highlight colours shared by a family of themes. The results go into one
 * constant list, built on first use, in which a theme's position is its option style. Callers get
 * references into that list, and a number outside it gets the first theme.
 */
#include "RibbonTheme.h"

#include <QList>

namespace Ribbon {
namespace {

// Highlights shared by the Office-like themes: warm yellow to orange.
void officeHighlights(RibbonTheme &t)
{
    // Sets the hover, pressed and checked colours, the disabled text and the menu background,
    // replacing whatever the caller had put there. The builders call it last, so a theme that
    // wants its own value for one of these has to assign it after the call.
    t.hoverTop = QColor(255, 251, 218);
    t.hoverBottom = QColor(255, 225, 135);
    t.hoverBorder = QColor(219, 192, 112);
    // Unlike the hover and checked pairs, this gradient has its darker colour at the top, which
    // makes a pressed button look sunken.
    t.pressedTop = QColor(251, 178, 104);
    t.pressedBottom = QColor(255, 214, 138);
    t.pressedBorder = QColor(186, 120, 52);
    t.checkedTop = QColor(255, 219, 152);
    t.checkedBottom = QColor(255, 193, 92);
    t.checkedBorder = QColor(194, 138, 48);
    t.buttonTextDisabled = QColor(150, 150, 150);
    t.menuBackground = QColor(250, 250, 250);
}

RibbonTheme office2007Blue()
{
    // A field that neither the builder nor its helper assigns keeps the value RibbonTheme itself
    // starts with. A colour added to the struct therefore needs a line in each builder, or in both
    // helpers and windows7Scenic.
    RibbonTheme t;
    t.name = QStringLiteral("Office 2007 Blue");
    t.frame = QColor(191, 219, 255);
    t.quickAccessTop = QColor(227, 237, 251);
    t.quickAccessBottom = QColor(197, 217, 243);
    t.tabText = QColor(21, 66, 139);
    t.tabTextSelected = QColor(21, 66, 139);
    t.tabHoverTop = QColor(232, 241, 253);
    t.tabHoverBottom = QColor(207, 225, 250);
    t.tabBorder = QColor(141, 178, 227);
    t.pageTop = QColor(236, 244, 254);
    t.pageMiddle = QColor(214, 230, 250);
    t.pageBottom = QColor(196, 218, 246);
    // The same colour as tabBorder; change the two together to keep the tab and page borders
    // alike.
    t.pageBorder = QColor(141, 178, 227);
    t.groupTop = QColor(224, 237, 253);
    t.groupBottom = QColor(202, 221, 246);
    t.groupBorder = QColor(166, 196, 234);
    t.captionTop = QColor(194, 217, 242);
    t.captionBottom = QColor(176, 205, 238);
    t.captionText = QColor(62, 106, 170);
    t.buttonText = QColor(21, 66, 139);
    t.separator = QColor(154, 186, 226);
    // Under the mouse, the system button asks for this colour 10 percent lighter. Its brightest
    // channel is 250, and 250 * 1.1 is past 255, so QColor::lighter stops at full brightness and
    // lowers the saturation instead: the hover turns paler.
    t.systemTop = QColor(176, 210, 250);
    t.systemBottom = QColor(34, 90, 172);
    t.systemBorder = QColor(58, 96, 156);
    // The system button uses this only in its text-only look; the round look shows an icon
    // instead. It has to stand out against both systemTop and systemBottom, as the text is centred
    // over the gradient.
    t.systemText = Qt::white;
    t.menuText = QColor(21, 66, 139);
    officeHighlights(t);
    return t;
}

RibbonTheme office2007Black()
{
    RibbonTheme t;
    t.name = QStringLiteral("Office 2007 Black");
    // The system pop-up fades from this colour to pageMiddle in a strip two pixels high along its
    // top. Here that runs from dark grey to nearly white, so the strip shows as a clear dark line,
    // where the lighter themes give only a faint tint.
    t.frame = QColor(68, 68, 68);
    t.quickAccessTop = QColor(92, 92, 92);
    t.quickAccessBottom = QColor(56, 56, 56);
    // The frame is dark and the page is light in this theme, so one text colour cannot serve both:
    // white suits the dark frame, and the near black of tabTextSelected suits a tab as light as
    // its page. The blue, silver, aqua and Scenic themes use one colour for both.
    t.tabText = QColor(255, 255, 255);
    t.tabTextSelected = QColor(20, 20, 20);
    t.tabHoverTop = QColor(122, 122, 122);
    t.tabHoverBottom = QColor(90, 90, 90);
    t.tabBorder = QColor(150, 150, 150);
    t.pageTop = QColor(244, 244, 245);
    t.pageMiddle = QColor(224, 226, 228);
    t.pageBottom = QColor(200, 203, 207);
    t.pageBorder = QColor(168, 168, 168);
    t.groupTop = QColor(234, 236, 238);
    t.groupBottom = QColor(210, 213, 217);
    t.groupBorder = QColor(172, 175, 180);
    t.captionTop = QColor(122, 126, 131);
    t.captionBottom = QColor(98, 102, 107);
    // White, because the caption gradient is much darker than the group colours around it.
    // Lightening the caption colours means darkening this text too.
    t.captionText = QColor(255, 255, 255);
    t.buttonText = QColor(28, 28, 28);
    t.separator = QColor(170, 172, 176);
    t.systemTop = QColor(170, 174, 180);
    t.systemBottom = QColor(36, 38, 42);
    t.systemBorder = QColor(20, 20, 20);
    t.systemText = Qt::white;
    t.menuText = QColor(28, 28, 28);
    officeHighlights(t);
    return t;
}

RibbonTheme office2007Silver()
{
    RibbonTheme t;
    t.name = QStringLiteral("Office 2007 Silver");
    t.frame = QColor(208, 212, 221);
    t.quickAccessTop = QColor(232, 234, 239);
    t.quickAccessBottom = QColor(205, 209, 217);
    t.tabText = QColor(76, 83, 92);
    t.tabTextSelected = QColor(76, 83, 92);
    t.tabHoverTop = QColor(241, 243, 246);
    t.tabHoverBottom = QColor(221, 225, 231);
    t.tabBorder = QColor(168, 174, 186);
    t.pageTop = QColor(251, 251, 252);
    // The system pop-up uses this twice: as the upper colour of its button row, which fades to
    // pageBottom, and as the end of the strip along its top.
    t.pageMiddle = QColor(234, 236, 240);
    t.pageBottom = QColor(215, 219, 226);
    t.pageBorder = QColor(168, 174, 186);
    t.groupTop = QColor(242, 243, 246);
    t.groupBottom = QColor(223, 226, 231);
    t.groupBorder = QColor(189, 194, 203);
    t.captionTop = QColor(208, 212, 220);
    t.captionBottom = QColor(193, 198, 208);
    t.captionText = QColor(76, 83, 92);
    t.buttonText = QColor(50, 56, 65);
    t.separator = QColor(180, 186, 196);
    t.systemTop = QColor(214, 222, 234);
    t.systemBottom = QColor(96, 108, 126);
    t.systemBorder = QColor(100, 108, 120);
    t.systemText = Qt::white;
    t.menuText = QColor(50, 56, 65);
    officeHighlights(t);
    return t;
}

RibbonTheme office2007Aqua()
{
    RibbonTheme t;
    t.name = QStringLiteral("Office 2007 Aqua");
    t.frame = QColor(196, 226, 232);
    t.quickAccessTop = QColor(224, 241, 245);
    t.quickAccessBottom = QColor(190, 222, 230);
    t.tabText = QColor(22, 84, 100);
    t.tabTextSelected = QColor(22, 84, 100);
    t.tabHoverTop = QColor(232, 247, 250);
    t.tabHoverBottom = QColor(205, 233, 240);
    t.tabBorder = QColor(120, 180, 196);
    t.pageTop = QColor(238, 249, 251);
    t.pageMiddle = QColor(215, 237, 243);
    t.pageBottom = QColor(195, 225, 233);
    t.pageBorder = QColor(120, 180, 196);
    t.groupTop = QColor(226, 243, 247);
    t.groupBottom = QColor(201, 229, 237);
    t.groupBorder = QColor(148, 198, 211);
    t.captionTop = QColor(170, 213, 223);
    t.captionBottom = QColor(148, 199, 211);
    t.captionText = QColor(22, 84, 100);
    t.buttonText = QColor(18, 70, 84);
    t.separator = QColor(130, 186, 200);
    t.systemTop = QColor(156, 224, 234);
    t.systemBottom = QColor(18, 118, 140);
    t.systemBorder = QColor(24, 96, 112);
    t.systemText = Qt::white;
    // Equal to buttonText, as in the other themes, so entries in menus and buttons on the ribbon
    // read alike.
    t.menuText = QColor(18, 70, 84);
    officeHighlights(t);
    return t;
}

// Windows 7 Scenic and the 2010 themes: lighter pages and a "File" tab.
RibbonTheme windows7Scenic()
{
    RibbonTheme t;
    t.name = QStringLiteral("Windows 7 Scenic");
    t.frame = QColor(219, 230, 244);
    t.quickAccessTop = QColor(234, 241, 250);
    t.quickAccessBottom = QColor(214, 226, 243);
    t.tabText = QColor(30, 57, 91);
    t.tabTextSelected = QColor(30, 57, 91);
    t.tabHoverTop = QColor(246, 250, 255);
    t.tabHoverBottom = QColor(226, 237, 250);
    t.tabBorder = QColor(164, 190, 223);
    t.pageTop = QColor(255, 255, 255);
    t.pageMiddle = QColor(245, 248, 252);
    t.pageBottom = QColor(231, 237, 246);
    t.pageBorder = QColor(170, 192, 221);
    t.groupTop = QColor(252, 253, 255);
    t.groupBottom = QColor(238, 243, 250);
    t.groupBorder = QColor(206, 218, 234);
    t.captionTop = QColor(237, 243, 251);
    t.captionBottom = QColor(227, 235, 247);
    t.captionText = QColor(70, 90, 120);
    t.buttonText = QColor(30, 30, 30);
    t.buttonTextDisabled = QColor(150, 150, 150);
    // The highlights are set here and not by a helper, because this theme marks buttons in blue
    // where the others use yellow to orange. What is added to officeHighlights or
    // office2010Highlights has to be added here as well.
    t.hoverTop = QColor(234, 244, 255);
    t.hoverBottom = QColor(200, 225, 252);
    t.hoverBorder = QColor(125, 162, 206);
    t.pressedTop = QColor(186, 213, 247);
    t.pressedBottom = QColor(165, 198, 240);
    t.pressedBorder = QColor(96, 136, 190);
    t.checkedTop = QColor(204, 227, 252);
    t.checkedBottom = QColor(180, 211, 248);
    t.checkedBorder = QColor(110, 150, 200);
    t.separator = QColor(200, 212, 230);
    t.systemTop = QColor(62, 124, 206);
    t.systemBottom = QColor(22, 74, 158);
    t.systemBorder = QColor(20, 62, 128);
    t.systemText = Qt::white;
    t.menuBackground = QColor(252, 253, 255);
    t.menuText = QColor(30, 30, 30);
    return t;
}

void office2010Highlights(RibbonTheme &t)
{
    t.hoverTop = QColor(255, 247, 212);
    t.hoverBottom = QColor(255, 229, 140);
    t.hoverBorder = QColor(243, 205, 90);
    // Runs from lighter to darker, the opposite of the pressed gradient in officeHighlights, so
    // the two helpers differ in more than shade.
    t.pressedTop = QColor(255, 212, 118);
    t.pressedBottom = QColor(255, 194, 84);
    t.pressedBorder = QColor(194, 150, 50);
    t.checkedTop = QColor(255, 226, 146);
    t.checkedBottom = QColor(255, 206, 98);
    // The same as pressedBorder, so a pressed and a checked button differ only in their fill.
    t.checkedBorder = QColor(194, 150, 50);
    t.buttonTextDisabled = QColor(150, 150, 150);
    t.menuBackground = QColor(252, 252, 252);
}

RibbonTheme office2010Silver()
{
    RibbonTheme t;
    t.name = QStringLiteral("Office 2010 Silver");
    t.frame = QColor(224, 228, 233);
    t.quickAccessTop = QColor(236, 239, 243);
    t.quickAccessBottom = QColor(221, 225, 230);
    t.tabText = QColor(59, 59, 59);
    t.tabTextSelected = QColor(59, 59, 59);
    t.tabHoverTop = QColor(250, 251, 252);
    t.tabHoverBottom = QColor(236, 239, 243);
    t.tabBorder = QColor(190, 195, 203);
    t.pageTop = QColor(255, 255, 255);
    t.pageMiddle = QColor(247, 248, 250);
    t.pageBottom = QColor(234, 237, 241);
    t.pageBorder = QColor(190, 195, 203);
    t.groupTop = QColor(255, 255, 255);
    t.groupBottom = QColor(241, 243, 246);
    t.groupBorder = QColor(212, 216, 222);
    t.captionTop = QColor(241, 243, 246);
    t.captionBottom = QColor(233, 236, 240);
    t.captionText = QColor(90, 96, 104);
    t.buttonText = QColor(36, 36, 36);
    t.separator = QColor(204, 208, 214);
    t.systemTop = QColor(66, 120, 196);
    t.systemBottom = QColor(28, 76, 157);
    t.systemBorder = QColor(24, 62, 128);
    t.systemText = Qt::white;
    t.menuText = QColor(36, 36, 36);
    office2010Highlights(t);
    return t;
}

RibbonTheme office2010Blue()
{
    RibbonTheme t;
    t.name = QStringLiteral("Office 2010 Blue");
    t.frame = QColor(207, 221, 238);
    t.quickAccessTop = QColor(222, 233, 246);
    t.quickAccessBottom = QColor(200, 216, 236);
    t.tabText = QColor(30, 57, 91);
    t.tabTextSelected = QColor(30, 57, 91);
    t.tabHoverTop = QColor(241, 247, 254);
    t.tabHoverBottom = QColor(222, 234, 249);
    t.tabBorder = QColor(160, 185, 216);
    t.pageTop = QColor(255, 255, 255);
    t.pageMiddle = QColor(239, 245, 252);
    t.pageBottom = QColor(220, 231, 245);
    t.pageBorder = QColor(160, 185, 216);
    t.groupTop = QColor(253, 254, 255);
    t.groupBottom = QColor(231, 239, 249);
    t.groupBorder = QColor(190, 208, 230);
    t.captionTop = QColor(227, 236, 248);
    t.captionBottom = QColor(214, 226, 242);
    t.captionText = QColor(62, 95, 140);
    t.buttonText = QColor(30, 57, 91);
    t.separator = QColor(186, 204, 228);
    t.systemTop = QColor(56, 110, 182);
    t.systemBottom = QColor(24, 70, 140);
    t.systemBorder = QColor(20, 56, 112);
    t.systemText = Qt::white;
    t.menuText = QColor(30, 57, 91);
    office2010Highlights(t);
    return t;
}

RibbonTheme office2010Black()
{
    RibbonTheme t;
    t.name = QStringLiteral("Office 2010 Black");
    t.frame = QColor(71, 71, 71);
    t.quickAccessTop = QColor(88, 88, 88);
    t.quickAccessBottom = QColor(62, 62, 62);
    t.tabText = QColor(240, 240, 240);
    // Dark for the same reason as in the 2007 black theme: the page is light grey while the frame
    // is dark.
    t.tabTextSelected = QColor(30, 30, 30);
    t.tabHoverTop = QColor(112, 112, 112);
    t.tabHoverBottom = QColor(88, 88, 88);
    t.tabBorder = QColor(140, 140, 140);
    t.pageTop = QColor(222, 222, 222);
    t.pageMiddle = QColor(206, 206, 206);
    t.pageBottom = QColor(188, 188, 188);
    t.pageBorder = QColor(118, 118, 118);
    t.groupTop = QColor(216, 216, 216);
    t.groupBottom = QColor(196, 196, 196);
    t.groupBorder = QColor(150, 150, 150);
    t.captionTop = QColor(178, 178, 178);
    t.captionBottom = QColor(162, 162, 162);
    // Dark text here, unlike the white of the 2007 black theme, since these captions are a middle
    // grey of 178 to 162 and not a dark one.
    t.captionText = QColor(36, 36, 36);
    t.buttonText = QColor(20, 20, 20);
    t.separator = QColor(150, 150, 150);
    // The system button derives its states from this pair. Under the mouse, 84 becomes 92 and 30
    // becomes 36; while open they become 75 and 26. A pure black would stay black when lightened
    // and show no hover at that end.
    t.systemTop = QColor(84, 84, 84);
    t.systemBottom = QColor(30, 30, 30);
    t.systemBorder = QColor(16, 16, 16);
    t.systemText = Qt::white;
    t.menuText = QColor(20, 20, 20);
    office2010Highlights(t);
    return t;
}

// The list is built once, on the first call, and is not changed afterwards, so references to its
// elements stay valid until the program shuts down. A new theme belongs at the end: put anywhere
// else, it would shift the option style numbers of the themes after it.
const QList<RibbonTheme> &themes()
{
    // In option style order: 5 is 2010 Silver, 6 is 2010 Blue.
    static const QList<RibbonTheme> all = {
        office2007Blue(), office2007Black(), office2007Silver(), office2007Aqua(),
        windows7Scenic(), office2010Silver(), office2010Blue(), office2010Black(),
    };
    return all;
}

} // namespace

const RibbonTheme &RibbonTheme::forOptionStyle(int optionStyle)
{
    // The check has to come before at(), which requires an index within the list. Both -1 and 8
    // lead to entry 0, Office 2007 Blue, so the caller always gets a usable theme and must ask
    // isKnown to tell a fallback from a real match.
    return themes().at(isKnown(optionStyle) ? optionStyle : 0);
}

int RibbonTheme::count()
{
    return int(themes().size());
}

bool RibbonTheme::isKnown(int optionStyle)
{
    // The upper limit comes from the list itself, so a theme appended there is accepted without a
    // change here.
    return optionStyle >= 0 && optionStyle < count();
}

} // namespace Ribbon
