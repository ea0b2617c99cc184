#pragma once

#include "RibbonMainWindow.h"

#include <QHash>
#include <QString>

class QAction;

namespace Ribbon {
class RibbonStyle;
}

// A window with a ribbon laid out like the program's own (four pages, a
// system menu, a quick access bar, the bar's commands and an Options menu
// with the eight themes), a list in the middle and a dock at the side.
class DemoRibbon
{
public:
    DemoRibbon();
    ~DemoRibbon();

    Ribbon::RibbonMainWindow &window() { return m_window; }
    Ribbon::RibbonBar *bar() const;
    Ribbon::RibbonStyle *style() const { return m_style; }

    // The command with this text; a text used twice is told apart by the
    // page's name: "&Inbox" (navigation) and "Tiles/&Inbox" (dashboard).
    QAction *action(const QString &key) const;
    QAction *minimizeToggle() const { return m_minimize; }

    // Shows the window and waits until it is on the screen.
    bool show();

    // What a theme choice does in the program: set the option style and
    // give the style to the window again.
    void applyTheme(int optionStyle);

private:
    QAction *make(const QString &key, const QString &text, const QString &icon = QString(),
                  const QKeySequence &shortcut = QKeySequence());
    void buildPages();
    void buildSystemMenu();
    void buildQuickAccess();
    void buildOptions();
    void buildContent();

    Ribbon::RibbonMainWindow m_window;
    Ribbon::RibbonStyle *m_style;
    QHash<QString, QAction *> m_actions;
    QAction *m_minimize = nullptr;
};
