#include "ActionModel.h"
#include "ItemColumn.h"
#include "ItemFixture.h"
#include "ProjectColumn.h"
#include "ProjectFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"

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

// A length as the database counts it: pairs are one character.
qint64 characters(const QString &text)
{
    return text.toUcs4().size();
}

QVariant heldLength(const ActionModel &model, const QString &uid)
{
    return model.indexForUID(uid).data(ActionModel::NoteLengthRole);
}

} // namespace

// An item list holds a long note as its beginning and knows its whole
// length; whoever needs the note reads it whole from the database.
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
            QCOMPARE(heldLength(model, uid).toLongLong(), characters(kLongNote));
            QVERIFY(model.wholeNote(uid) == kLongNote);
            QVERIFY(model.wholeNote(model.indexForUID(uid)) == kLongNote);
        }

        // Pairs are never split: the beginning ends on a whole character.
        const QString pairs = heldNote(model, QStringLiteral("pairs"));
        QVERIFY(!pairs.isEmpty() && pairs.size() <= kShown);
        QVERIFY(kPairsNote.startsWith(pairs));
        QVERIFY(!pairs.back().isHighSurrogate());
        QVERIFY(heldLength(model, QStringLiteral("pairs")).isValid());
        QVERIFY(model.wholeNote(model.indexForUID(QStringLiteral("pairs"))) == kPairsNote);

        // Notes up to the bound are held whole, as before.
        for (const auto &[uid, note] : { std::pair{ QStringLiteral("full"), kFullNote },
                                         std::pair{ QStringLiteral("short"), QStringLiteral("Short note") } }) {
            QVERIFY(heldNote(model, uid) == note);
            QVERIFY(!heldLength(model, uid).isValid());
            QVERIFY(model.wholeNote(model.indexForUID(uid)) == note);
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
        QCOMPARE(heldLength(model, QStringLiteral("long")).toLongLong(), characters(edited));

        // Another field of the row leaves the note as stored.
        QVERIFY(model.setData(note.siblingAtColumn(ItemColumn::Location), QStringLiteral("Desk")));
        QVERIFY(ItemFixture::stored(QStringLiteral("long"), QStringLiteral("comment")) == edited);
        QVERIFY(model.rereadRow(note));
        QCOMPARE(heldNote(model, QStringLiteral("long")).size(), kShown);
        QCOMPARE(heldLength(model, QStringLiteral("long")).toLongLong(), characters(edited));

        // A copy takes the whole note; its row holds the beginning.
        const int before = model.rowCount();
        QVERIFY(model.appendRowAsSiblingUsingTemplate(0, model.indexForUID(QStringLiteral("short")),
                                                      QStringLiteral("long")));
        QCOMPARE(model.rowCount(), before + 1);
        const QString copy = model.index(before, ItemColumn::Uid).data().toString();
        QVERIFY(copy != QStringLiteral("long"));
        QVERIFY(ItemFixture::stored(copy, QStringLiteral("comment")) == edited);
        QCOMPARE(heldNote(model, copy).size(), kShown);
        QVERIFY(heldLength(model, copy).isValid());

        // Shortened to a note under the bound: held whole again.
        QVERIFY(model.setData(note, QStringLiteral("Now short")));
        QCOMPARE(heldNote(model, QStringLiteral("long")), QStringLiteral("Now short"));
        QVERIFY(!heldLength(model, QStringLiteral("long")).isValid());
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
};

TESSALY_TEST_MAIN(TestActionModelNotes)
#include "tst_actionmodelnotes.moc"
