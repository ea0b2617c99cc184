// Any bytes through the task-list reader: decoding, records, the eleven
// columns, dates and durations. Checks what must hold for every input.
#include "CsvReader.h"
#include "CsvTaskList.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    CsvTaskList list;
    const bool read = list.read(bytes);
    if (read != list.errorString().isEmpty())
        std::abort();
    for (int i = 0; i < list.tasks().size(); ++i) {
        const CsvTask &task = list.tasks().at(i);
        // A parent is always an earlier action row.
        if (task.parent >= i || (task.parent >= 0 && !list.tasks().at(task.parent).isAction))
            std::abort();
        if (!task.start.isEmpty() && task.start.size() != 25)
            std::abort();
    }

    // The bare record reader ends, and never reports more records than
    // the text has characters plus one.
    const QString text = CsvReader::decode(bytes);
    CsvReader reader(text);
    QStringList fields;
    while (reader.readRecord(&fields)) {
        if (reader.recordCount() > text.size() + 1)
            std::abort();
    }
    return 0;
}
