#include "ListArena.h"
#include "TestMain.h"

#include <limits>
#include <memory>

namespace {

// Room for one record of the texts, 25 of them at most.
ListArena::Record *recordOf(ListArena &arena, const QList<QByteArray> &utf8)
{
    qsizetype units = 0;
    for (const QByteArray &text : utf8)
        units += ListArena::unitsOf(QByteArrayView(text));
    ListArena::Record *record = arena.beginRecord(units);
    for (int column = 0; column < utf8.size(); ++column) {
        if (!utf8.at(column).isNull())
            arena.setUtf8(record, column, utf8.at(column));
    }
    arena.endRecord(record);
    return record;
}

// Counts the objects of its kind alive.
struct Counted
{
    explicit Counted(int *alive) : m_alive(alive) { ++*m_alive; }
    ~Counted() { --*m_alive; }
    int *m_alive;
    QString held = QStringLiteral("a text of its own");
};

} // namespace

class TestListArena : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // What an arena let go of is kept for the next list up to what the
    // largest one took, never more: lists read side by side or one after
    // the other, short ones after a long one. First, so that no arena of
    // another case has set the bound.
    void keptBlocksBoundedByTheLargestList()
    {
        QCOMPARE(ListArena::bytesKept(), 0);
        const auto fill = [](ListArena &arena, int records) {
            for (int i = 0; i < records; ++i)
                recordOf(arena, { QByteArray(200, 'v') });
        };
        auto a = std::make_unique<ListArena>();
        auto b = std::make_unique<ListArena>();
        auto c = std::make_unique<ListArena>();
        fill(*a, 6000);
        fill(*b, 6000);
        fill(*c, 600);
        a.reset();
        const qint64 oneList = ListArena::bytesKept();
        // Some megabytes, in blocks of their own.
        QCOMPARE_GT(oneList, 2 * 1024 * 1024);
        // Two lists let go of, the blocks of one kept.
        b.reset();
        QCOMPARE(ListArena::bytesKept(), oneList);
        c.reset();
        QCOMPARE(ListArena::bytesKept(), oneList);
        // The next list takes them, and gives them back.
        {
            ListArena next;
            fill(next, 6000);
            QCOMPARE_LT(ListArena::bytesKept(), oneList / 8);
        }
        QCOMPARE(ListArena::bytesKept(), oneList);
        for (int i = 0; i < 50; ++i) {
            ListArena shortList;
            fill(shortList, 600);
        }
        QCOMPARE(ListArena::bytesKept(), oneList);
        // A longer list raises the bound to what it took.
        {
            ListArena longer;
            fill(longer, 18000);
        }
        QCOMPARE_GT(ListArena::bytesKept(), 2 * oneList);
        QCOMPARE_LE(ListArena::bytesKept(), 3 * oneList + 256 * 1024);
    }

    // A value reads back as it went in, null and empty apart, whatever its
    // characters and length, from the library's bytes and from a text, and
    // in a copy made in another arena.
    void valuesReadBack_data()
    {
        QTest::addColumn<QByteArray>("utf8"); // null: a null value
        QTest::newRow("null") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("plain") << QByteArray("Buy milk");
        QTest::newRow("two- and three-byte characters") << QString::fromUtf8("Grüße, €5 für 日本").toUtf8();
        QTest::newRow("outside the basic plane") << QString::fromUtf8("Party 🎉 time 𝄞").toUtf8();
        QTest::newRow("longest held in the record") << QByteArray(4096, 'r');
        QTest::newRow("kept apart") << QByteArray(4097, 'k');
        QTest::newRow("long, many-byte characters") << QString(3000, QChar(0x20AC)).toUtf8();
        // As every other read of the library's bytes gives it, short or long.
        QTest::newRow("a leading byte-order mark") << QByteArray("\xEF\xBB\xBF" "Buy milk");
        QTest::newRow("kept apart, a leading byte-order mark") << QByteArray("\xEF\xBB\xBF") + QByteArray(4097, 'k');
    }
    void valuesReadBack()
    {
        QFETCH(QByteArray, utf8);
        const QString expected = utf8.isNull() ? QString() : QString::fromUtf8(utf8);
        ListArena arena;
        // Between other values, so that a text running over its room shows.
        const QList<QByteArray> row { QByteArray("before"), utf8, QByteArray("after") };
        const ListArena::Record *fromBytes = recordOf(arena, row);

        ListArena::Record *fromText = arena.beginRecord(ListArena::unitsOf(QStringView(expected)) + 2);
        arena.setText(fromText, 0, QStringView(u"<"));
        if (!expected.isNull())
            arena.setText(fromText, 1, expected);
        arena.setText(fromText, 2, QStringView(u">"));
        arena.endRecord(fromText);

        ListArena other;
        const ListArena::Record *copied = other.copy(arena, fromBytes);
        for (const auto &[where, record] : { std::pair<const ListArena *, const ListArena::Record *> { &arena, fromBytes },
                                             { &arena, fromText },
                                             { &other, copied } }) {
            const QString text = where->text(record, 1);
            QCOMPARE(text, expected);
            QCOMPARE(text.isNull(), expected.isNull());
            QCOMPARE(where->view(record, 1), QStringView(expected));
            QCOMPARE(where->values(record).size(), qsizetype(ItemColumn::Count));
            QVERIFY(where->text(record, ItemColumn::Count - 1).isNull());
        }
        QCOMPARE(arena.text(fromBytes, 0), QStringLiteral("before"));
        QCOMPARE(arena.text(fromBytes, 2), QStringLiteral("after"));
        QCOMPARE(other.text(copied, 2), QStringLiteral("after"));
        QCOMPARE(arena.text(fromText, 2), QStringLiteral(">"));
    }

    // Numbers read as QString::number writes them.
    void numbersReadAsTheirText_data()
    {
        QTest::addColumn<qint64>("number");
        for (const qint64 n : { qint64(0), qint64(7), qint64(-1), qint64(1700000000123), std::numeric_limits<qint64>::max(),
                                std::numeric_limits<qint64>::min() })
            QTest::addRow("%lld", static_cast<long long>(n)) << n;
    }
    void numbersReadAsTheirText()
    {
        QFETCH(qint64, number);
        ListArena arena;
        ListArena::Record *record = arena.beginRecord(ListArena::kNumberUnits);
        arena.setNumber(record, ItemColumn::Count - 1, number);
        arena.endRecord(record);
        QCOMPARE(arena.text(record, ItemColumn::Count - 1), QString::number(number));
    }

    // Records over many blocks each keep their own values: a record that
    // does not fit what is left of a block goes to the next one, and what
    // a record's texts left unused is taken by the next record.
    void recordsOverManyBlocks()
    {
        ListArena arena;
        QList<const ListArena::Record *> records;
        for (int i = 0; i < 20000; ++i) {
            // Lengths that vary, so records end anywhere in a block.
            const QByteArray name = QByteArray::number(i) + QByteArray(i % 700, 'x');
            records << recordOf(arena, { QByteArray::number(i), name });
        }
        for (int i = 0; i < records.size(); ++i) {
            QCOMPARE(arena.text(records.at(i), 0), QString::number(i));
            QCOMPARE(arena.view(records.at(i), 1).size(), qsizetype(QByteArray::number(i).size() + i % 700));
        }
    }

    // Objects registered as holding memory of their own are destroyed
    // when the arena goes, and only then.
    void registeredObjectsGoWithTheArena()
    {
        int alive = 0;
        {
            ListArena arena;
            for (int i = 0; i < 100; ++i)
                arena.destroyAtRelease(new (arena.allocate(sizeof(Counted))) Counted(&alive));
            // Not registered: nothing of its own to free.
            new (arena.allocate(sizeof(int))) int(5);
            QCOMPARE(alive, 100);
        }
        QCOMPARE(alive, 0);
    }
};

TESSALY_TEST_MAIN(TestListArena)
#include "tst_listarena.moc"
