#pragma once

#include <QProxyStyle>

namespace Ribbon {

// A style that carries one of the ribbon's colour themes, chosen by option
// style number. It draws every ordinary widget as the platform style does;
// the ribbon widgets paint the theme themselves.
class OfficeStyle : public QProxyStyle
{
    Q_OBJECT
public:
    OfficeStyle();

    // 0..7; see RibbonTheme for the names.
    int getOptionStyle() const;
    // A number without a theme selects theme 0.
    virtual void setOptionStyle(int optionStyle);

Q_SIGNALS:
    // Only when the number really changes.
    void optionStyleChanged(int optionStyle);

private:
    int m_optionStyle = 0;
};

} // namespace Ribbon
