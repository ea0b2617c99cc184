// Any text through the address-card reader.
#include "VCardReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<VCardContact> cards = VCardReader::read(text);
    for (const VCardContact &card : cards) {
        if (card.isEmpty())
            std::abort();
    }
    VCardReader::isVCardText(text);
    VCardReader::components(text);
    return 0;
}
