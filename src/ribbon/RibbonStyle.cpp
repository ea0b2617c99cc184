#include "RibbonStyle.h"

#include "RibbonTheme.h"

#include <QStyleOption>

namespace Ribbon {
namespace {

// A style sheet wraps the style it is given and hands unknown hints on to
// it, so asking for this hint finds the ribbon style through the wrapper.
const QStyle::StyleHint FindRibbonStyleHint = QStyle::StyleHint(QStyle::SH_CustomBase + 0x52424e);

} // namespace

RibbonStyle::RibbonStyle() = default;

const RibbonTheme &RibbonStyle::theme() const
{
    return RibbonTheme::forOptionStyle(getOptionStyle());
}

RibbonStyle *RibbonStyle::behind(const QStyle *style)
{
    if (!style)
        return nullptr;
    if (auto *direct = qobject_cast<RibbonStyle *>(const_cast<QStyle *>(style)))
        return direct;
    QStyleHintReturnVariant answer;
    if (style->styleHint(FindRibbonStyleHint, nullptr, nullptr, &answer) != 1)
        return nullptr;
    return qobject_cast<RibbonStyle *>(answer.variant.value<QObject *>());
}

int RibbonStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                           QStyleHintReturn *returnData) const
{
    if (hint == FindRibbonStyleHint) {
        if (auto *variant = qstyleoption_cast<QStyleHintReturnVariant *>(returnData))
            variant->variant = QVariant::fromValue<QObject *>(const_cast<RibbonStyle *>(this));
        return 1;
    }
    return OfficeStyle::styleHint(hint, option, widget, returnData);
}

} // namespace Ribbon
