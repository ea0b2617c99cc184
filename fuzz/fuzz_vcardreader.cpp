// Any text through the address-card reader, and the values it gives cut
// to column widths as the import cuts them.
#include "ColumnText.h"
#include "VCardReader.h"

#include <QMimeData>

#include <cstdlib>

namespace {

// A cut text is a prefix of exactly width characters (fewer only when
// nothing was cut) and never ends inside a pair.
void checkFitted(const QString &value, int width)
{
    bool shortened = false;
    const QString fitted = ColumnText::fitted(value, width, &shortened);
    const qsizetype characters = fitted.toUcs4().size();
    if (!value.startsWith(fitted) || shortened != (fitted.size() < value.size()))
        std::abort();
    if (characters > width || (shortened && characters != width))
        std::abort();
    if (shortened && fitted.size() > 0 && fitted.back().isHighSurrogate() && value.at(fitted.size()).isLowSurrogate())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<VCardContact> cards = VCardReader::read(text);
    for (const VCardContact &card : cards) {
        if (card.isEmpty())
            std::abort();
        for (const QString *value : { &card.name, &card.organisation, &card.postalCode, &card.email })
            checkFitted(*value, value->size() % 17);
        checkFitted(card.name, 10);
    }
    // The drop test is the text test on the dropped plain text.
    QMimeData drop;
    drop.setText(text);
    if (VCardReader::isVCardDrop(&drop) != VCardReader::isVCardText(text))
        std::abort();
    VCardReader::components(text);
    return 0;
}
