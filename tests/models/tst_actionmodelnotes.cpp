#include "ActionModel.h"
#include "BWDBHelper.h"
#include "HeldWriteQueue.h"
#include "ItemColumn.h"
#include "ItemFixture.h"
#include "ProjectColumn.h"
#include "ProjectFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WindowWriteQueue.h"

#include <QPointer>

namespace {

constexpr qsizetype kShown = ItemColumn::kShownNoteChars;

QString letters(qsizetype n, char16_t first = u'a')
{
    QString text(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        text[i] = QChar(char16_t(first + i % 26));
    return text;
}

// Past the beginning a list holds, with line ends and a pair at the end.
const QString kLongNote = letters(kShown) + QStringLiteral("\r\nthe rest ") + letters(3 * kShown, u'A')
    + QString::fromUcs4(U"\U0001F600");
// Exactly as long as a list holds: not shortened.
const QString kFullNote = letters(kShown, u'A');
// Faces only: each character is a pair.
const QString kPairsNote = QString::fromUcs4(U"\U0001F600").repeated(kShown + 10);

bool buildFixture()
{
    const auto inP = [](const QString &uid, const QString &note) {
        return ItemFixture::item(uid, { { "tlprojects_uid", "P" }, { "name", uid }, { "comment", note } });
    };
    return ItemFixture::project(QStringLiteral("P"), QStringLiteral("Project"))
        && inP(QStringLiteral("long"), kLongNote) && inP(QStringLiteral("full"), kFullNote)
        && inP(QStringLiteral("pairs"), kPairsNote) && inP(QStringLiteral("short"), QStringLiteral("Short note"))
        && ItemFixture::item(QStringLiteral("sub"), { { "tlprojects_uid", "P" }, { "name", "sub" },
                                                      { "super_uid", "long" }, { "comment", kLongNote } });
}

QString heldNote(const ActionModel &model, const QString &uid)
{
    return model.index(model.indexForUID(uid).row(), ItemColumn::Comment, model.indexForUID(uid).parent())
        .data()
        .toString();
}

// The note's size in bytes as stored (UTF-8).
qint64 bytes(const QString &text)
{
    return text.toUtf8().size();
}

QVariant heldSize(const ActionModel &model, const QString &uid)
{
    return model.indexForUID(uid).data(ActionModel::NoteSizeRole);
}

// The first count characters (code points) of a text.
QString firstCharacters(const QString &text, qsizetype count)
{
    const QList<uint> all = text.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(all.constData()), qMin(count, all.size()));
}

} // namespace

// An item list holds a long note as its beginning and knows its stored
// size; whoever needs the note reads it whole from the database.
class TestActionModelNotes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(buildFixture());
    }

    void listHoldsTheBeginning_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("project with subtasks") << QStringLiteral("P");
        QTest::newRow("review list") << ProjectTreeUid::ReviewEverything;
    }
    void listHoldsTheBeginning()
    {
        QFETCH(QString, list);
        ItemFixture::TestedActionModel model(list);
        for (const QString &uid : { QStringLiteral("long"), QStringLiteral("sub") }) {
            QVERIFY2(model.indexForUID(uid).isValid(), qPrintable(uid));
            const QString held = heldNote(model, uid);
            QCOMPARE(held.size(), kShown);
            QVERIFY(kLongNote.startsWith(held));
            QCOMPARE(heldSize(model, uid).toLongLong(), bytes(kLongNote));
            QVERIFY(model.wholeNote(uid) == kLongNote);
            QVERIFY(model.wholeNote(model.indexForUID(uid)) == kLongNote);
        }

        // Pairs are never split: the beginning ends on a whole character.
        const QString pairs = heldNote(model, QStringLiteral("pairs"));
        QVERIFY(!pairs.isEmpty() && pairs.size() <= kShown);
        QVERIFY(kPairsNote.startsWith(pairs));
        QVERIFY(!pairs.back().isHighSurrogate());
        QVERIFY(heldSize(model, QStringLiteral("pairs")).isValid());
        QVERIFY(model.wholeNote(model.indexForUID(QStringLiteral("pairs"))) == kPairsNote);

        // Notes up to the bound are held whole, as before.
        for (const auto &[uid, note] : { std::pair{ QStringLiteral("full"), kFullNote },
                                         std::pair{ QStringLiteral("short"), QStringLiteral("Short note") } }) {
            QVERIFY(heldNote(model, uid) == note);
            QVERIFY(!heldSize(model, uid).isValid());
            QVERIFY(model.wholeNote(model.indexForUID(uid)) == note);
        }
    }

    // The beginning a list holds of each note and its size, read without
    // the rest of the note, on both backends; and again when a row is read
    // again.
    void listReadsTheBeginningAndTheSize_data()
    {
        QTest::addColumn<QVariant>("note");
        const QString pair = QString::fromUcs4(U"\U0001F600");
        const QString euro = QStringLiteral("\u20AC");
        const QString nul(1, QChar(0));
        QTest::newRow("null") << QVariant();
        QTest::newRow("empty") << QVariant(QStringLiteral(""));
        QTest::newRow("exactly the beginning") << QVariant(letters(kShown));
        QTest::newRow("one character more") << QVariant(letters(kShown + 1));
        QTest::newRow("pair as the last character") << QVariant(letters(kShown - 1) + pair);
        QTest::newRow("pair across the bound") << QVariant(letters(kShown - 1) + pair + QStringLiteral("z"));
        QTest::newRow("pair after the bound") << QVariant(letters(kShown) + pair);
        QTest::newRow("three bytes at the end") << QVariant(letters(kShown - 1) + euro);
        QTest::newRow("three bytes, one more") << QVariant(letters(kShown - 1) + euro + QStringLiteral("z"));
        // Characters across every few bytes of the note, wherever its
        // reads end.
        QTest::newRow("letters and pairs") << QVariant((QStringLiteral("a") + pair).repeated(kShown / 2 + 3));
        QTest::newRow("pairs after a letter") << QVariant(QStringLiteral("a") + pair.repeated(kShown + 2));
        QTest::newRow("two bytes each") << QVariant(QStringLiteral("\u00E9").repeated(kShown + 1));
        QTest::newRow("three bytes each") << QVariant(letters(2) + euro.repeated(kShown));
        QTest::newRow("NUL in a short note") << QVariant(letters(10) + nul + letters(20));
        QTest::newRow("NUL before the bound") << QVariant(letters(10) + nul + letters(kShown));
        QTest::newRow("NUL after the bound") << QVariant(letters(kShown + 2) + nul + letters(3));
    }
    void listReadsTheBeginningAndTheSize()
    {
        QFETCH_GLOBAL(int, backend);
        QFETCH(QVariant, note);
        const QString text = note.toString();
        if (backend == TestDatabase::PostgreSQL && text.contains(QChar(0)))
            QSKIP("PostgreSQL's text holds no NUL character.");
        QVariantMap fields { { "tlprojects_uid", "N" }, { "name", "noted" } };
        if (note.isValid())
            fields.insert(QStringLiteral("comment"), note);
        QVERIFY(ItemFixture::project(QStringLiteral("N"), QStringLiteral("Notes")));
        QVERIFY(ItemFixture::item(QStringLiteral("noted"), fields));
        QVERIFY(ItemFixture::stored(QStringLiteral("noted"), QStringLiteral("comment"))
                == (note.isValid() ? text : QStringLiteral("<null>")));

        const qsizetype characters = text.toUcs4().size();
        const QString beginning = firstCharacters(text, kShown);
        // A beginning of more than kShown UTF-16 units is held shortened
        // further, pairs kept whole.
        const bool shortened = characters > kShown || text.size() > kShown;
        ItemFixture::TestedActionModel model(QStringLiteral("N"));
        const QModelIndex row = model.indexForUID(QStringLiteral("noted"));
        QVERIFY(row.isValid());
        for (int pass = 0; pass < 2; ++pass) {
            const QString held = heldNote(model, QStringLiteral("noted"));
            if (beginning.size() <= kShown)
                QVERIFY2(held == beginning, qPrintable(QString::number(held.size())));
            else
                QVERIFY(beginning.startsWith(held) && held.size() >= kShown - 1 && !held.back().isHighSurrogate());
            const QVariant size = heldSize(model, QStringLiteral("noted"));
            QCOMPARE(size.isValid(), shortened);
            if (shortened)
                QCOMPARE(size.toLongLong(), bytes(text));
            QVERIFY(model.wholeNote(row) == text);
            QVERIFY(model.rereadRow(row));
        }
    }

    // A note saved through the model is stored whole and held as its
    // beginning again; reading the row again or copying it keeps to that.
    void writesKeepTheNoteWholeInTheDatabase()
    {
        ItemFixture::TestedActionModel model(QStringLiteral("P"));
        const QString edited = kLongNote + QStringLiteral(" and more");
        const QModelIndex note = model.indexForUID(QStringLiteral("long")).siblingAtColumn(ItemColumn::Comment);
        QVERIFY(model.setData(note, edited));
        QVERIFY(ItemFixture::stored(QStringLiteral("long"), QStringLiteral("comment")) == edited);
        QCOMPARE(heldNote(model, QStringLiteral("long")).size(), kShown);
        QCOMPARE(heldSize(model, QStringLiteral("long")).toLongLong(), bytes(edited));

        // Another field of the row leaves the note as stored.
        QVERIFY(model.setData(note.siblingAtColumn(ItemColumn::Location), QStringLiteral("Desk")));
        QVERIFY(ItemFixture::stored(QStringLiteral("long"), QStringLiteral("comment")) == edited);
        QVERIFY(model.rereadRow(note));
        QCOMPARE(heldNote(model, QStringLiteral("long")).size(), kShown);
        QCOMPARE(heldSize(model, QStringLiteral("long")).toLongLong(), bytes(edited));

        // A copy takes the whole note; its row holds the beginning and the
        // size, taken from the template's row or, for a template the list
        // does not show, read from the database.
        QVERIFY(ItemFixture::project(QStringLiteral("Q"), QStringLiteral("Elsewhere")));
        QVERIFY(ItemFixture::item(QStringLiteral("unshown"), { { "tlprojects_uid", "Q" },
                                                               { "name", "unshown" },
                                                               { "comment", kLongNote } }));
        QVERIFY(!model.indexForUID(QStringLiteral("unshown")).isValid());
        for (const auto &[templateUid, whole] : { std::pair{ QStringLiteral("long"), edited },
                                                  std::pair{ QStringLiteral("unshown"), kLongNote } }) {
            const int before = model.rowCount();
            QVERIFY(model.appendRowAsSiblingUsingTemplate(0, model.indexForUID(QStringLiteral("short")),
                                                          templateUid));
            QCOMPARE(model.rowCount(), before + 1);
            const QString copy = model.index(before, ItemColumn::Uid).data().toString();
            QVERIFY(copy != templateUid);
            QVERIFY(ItemFixture::stored(copy, QStringLiteral("comment")) == whole);
            QCOMPARE(heldNote(model, copy).size(), kShown);
            QCOMPARE(heldSize(model, copy).toLongLong(), bytes(whole));
        }

        // Shortened to a note under the bound: held whole again.
        QVERIFY(model.setData(note, QStringLiteral("Now short")));
        QCOMPARE(heldNote(model, QStringLiteral("long")), QStringLiteral("Now short"));
        QVERIFY(!heldSize(model, QStringLiteral("long")).isValid());
        QCOMPARE(ItemFixture::stored(QStringLiteral("long"), QStringLiteral("comment")), QStringLiteral("Now short"));
    }

    void readsTheWholeNoteOffTheThread()
    {
        ItemFixture::TestedActionModel model(QStringLiteral("P"));
        QObject receiver;
        int calls = 0;
        bool read = false;
        QString note;
        model.readWholeNote(&receiver, QStringLiteral("long"), [&](bool ok, const QString &text) {
            ++calls;
            read = ok;
            note = text;
        });
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
        QVERIFY(read);
        QVERIFY(note == kLongNote);

        // An item no longer stored is told as unread.
        model.readWholeNote(&receiver, QStringLiteral("nobody"), [&](bool ok, const QString &text) {
            ++calls;
            read = ok;
            note = text;
        });
        QTRY_COMPARE_WITH_TIMEOUT(calls, 2, 10000);
        QVERIFY(!read);
        QVERIFY(note.isEmpty());
    }

    // A note read or saved in its own window keeps its place among the
    // window's other changes: one queued before it is in before the note
    // is read, and is not written over the note saved after it.
    void wholeNoteKeepsItsPlaceAmongQueuedChanges()
    {
        QFETCH_GLOBAL(int, backend);
        ItemFixture::TestedActionModel model(QStringLiteral("P"));
        const QString uid = QStringLiteral("long");
        const QString earlier = kLongNote + QStringLiteral(" (earlier)");
        const QString later = kLongNote + QStringLiteral(" (later)");
        HeldWriteQueue queue;
        queue.hold(BWDBHelper::masterDatabase());
        // The change asked for first waits behind the held write: a row
        // edit on SQLite; on the server, where only notes use the queue,
        // a note saved in its window.
        QString savedFirst = QStringLiteral("not told");
        if (backend == TestDatabase::SQLite)
            QVERIFY(model.setData(model.indexForUID(uid).siblingAtColumn(ItemColumn::Comment), earlier));
        else
            model.writeWholeNote(uid, earlier, [&](bool stored, const ActionModel::HeldNote &) {
                savedFirst = stored ? QStringLiteral("stored") : QStringLiteral("refused");
            });
        QObject receiver;
        QString read = QStringLiteral("not read");
        model.readWholeNote(&receiver, uid, [&](bool ok, const QString &text) { read = ok ? text : QString(); });
        bool stored = false;
        qint64 heldSize = 0;
        model.writeWholeNote(uid, later, [&](bool ok, const ActionModel::HeldNote &held) {
            stored = ok;
            heldSize = held.size;
        });
        QVERIFY(WindowWriteQueue::isBusy());
        QCOMPARE(read, QStringLiteral("not read"));
        queue.release();
        QTRY_VERIFY_WITH_TIMEOUT(WindowWriteQueue::isIdle() && read != QLatin1String("not read"), 20000);
        // Never the note as it was before the change asked for first; the
        // save asked for after the read may be in by then.
        QVERIFY(read == earlier || read == later);
        QVERIFY(stored);
        QCOMPARE(heldSize, bytes(later));
        if (backend != TestDatabase::SQLite)
            QCOMPARE(savedFirst, QStringLiteral("stored"));
        QVERIFY(ItemFixture::stored(uid, QStringLiteral("comment")) == later);
    }
};

TESSALY_TEST_MAIN(TestActionModelNotes)
#include "tst_actionmodelnotes.moc"
