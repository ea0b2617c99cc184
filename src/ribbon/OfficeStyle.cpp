/*
 * Holds the option style number and signals real changes only. An unknown number becomes 0 before
 * the comparison, so while 0 is set it emits nothing.
 */
#include "OfficeStyle.h"

#include "RibbonTheme.h"

namespace Ribbon {

OfficeStyle::OfficeStyle() = default;

int OfficeStyle::getOptionStyle() const
{
    return m_optionStyle;
}

void OfficeStyle::setOptionStyle(int optionStyle)
{
    const int value = RibbonTheme::isKnown(optionStyle) ? optionStyle : 0;
    if (value == m_optionStyle)
        return;
    m_optionStyle = value;
    Q_EMIT optionStyleChanged(value);
}

} // namespace Ribbon
