#pragma once

#include "OfficeStyle.h"

namespace Ribbon {

struct RibbonTheme;

// The style a ribbon window is given with QWidget::setStyle. Setting a
// style on a window does not reach its children, so the window hands this
// style to its ribbon bar, whose widgets paint from theme().
class RibbonStyle : public OfficeStyle
{
    Q_OBJECT
public:
    RibbonStyle();

    const RibbonTheme &theme() const;

    // The ribbon style behind a widget's style, also when a style sheet
    // has wrapped it; null when there is none.
    static RibbonStyle *behind(const QStyle *style);

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

} // namespace Ribbon
