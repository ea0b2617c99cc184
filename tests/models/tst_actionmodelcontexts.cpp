/*
 * Checks how ActionModel reads, adds and removes the links between items and contexts, and that
 * its cached answers match the database. The fixture gives item t nine links of differing types
 * and item u none, so t serves for order and removal and u for adding. Tests on caching load a
 * list of 1200 items and compare it with a model whose list does not hold them, or count the SQL
 * statements. Values are read before a change as well as after it where the cache has to follow.
 */
#include "ActionModel.h"
#include "BWDBHelper.h"
#include "ItemFixture.h"
#include "LogCapture.h"
#include "StatementTrace.h"
#include "ProjectFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"


namespace {

using Tokens = QList<QStringList>;

// Item t is linked to nine contexts in every kind of link type; subjects
// repeat (K2 and K5) and one is NULL (K9).
bool buildFixture()
{
    // Subject and type are QVariants so that they can be NULL. K1 has an empty type and K3 a null
    // one: both count as plain links when read, but removal tells them apart.
    const struct
    {
        const char *uid;
        QVariant subject;
        QVariant type;
    } links[] = {
        { "K1", "Zed", "" },    { "K2", "Alpha", "R" },           { "K3", "Mid", ProjectFixture::null() },
        { "K4", "Beta", "I" },  { "K5", "Alpha", "R" },           { "K6", "Gamma", "C" },
        { "K7", "Delta", "A" }, { "K8", "Echo", "X" },            { "K9", ProjectFixture::null(), "R" },
    };
    bool ok = ItemFixture::item(QStringLiteral("t"), { { "tlprojects_uid", "P" }, { "name", "t" } })
        && ItemFixture::item(QStringLiteral("u"), { { "tlprojects_uid", "P" }, { "name", "u" } });
    for (const auto &l : links) {
        const QString uid = QString::fromLatin1(l.uid);
        // Once ok is false the && skips all further inserts. Each link gets a readable uid such as
        // "t>K2", by which the tests look up its log rows.
        ok = ok
            && ProjectFixture::insert(QStringLiteral("tlcontexts"), { { "uid", uid }, { "subject", l.subject } })
            && ProjectFixture::insert(QStringLiteral("tlitemcontext"),
                                      { { "uid", "t>" + uid }, { "itemuid", "t" }, { "contextuid", uid },
                                        { "type", l.type } });
    }
    return ok;
}

using ItemFixture::TestedActionModel;

// Link rows of an item and a context as "uid:type" ("<null>" for NULL).
QStringList storedLinks(const QString &itemUid, const QString &contextUid)
{
    // An empty type leaves a bare colon at the end while NULL gives "<null>", so the two cannot be
    // confused. Sorting by id fixes the order when a context is linked twice.
    return TestDatabase::column(
        QStringLiteral("select uid || ':' || coalesce(type, '<null>') from tlitemcontext "
                       "where itemuid=? and contextuid=? order by id"),
        { itemUid, contextUid });
}

} // namespace

class TestActionModelContexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(buildFixture());
        // Built after the fixture, since the list is read from the stored items.
        m_model = std::make_unique<TestedActionModel>(QStringLiteral("P"));
    }
    void cleanup()
    {
        m_model.reset();
    }

    void tokens()
    {
        // Roles first (type descending), then plain links, the null type
        // last; within a type by subject, a null subject first.
        const Tokens expected { { "K9", "R", "" },     { "K2", "R", "Alpha" }, { "K5", "R", "Alpha" },
                                { "K4", "I", "Beta" }, { "K6", "C", "Gamma" }, { "K7", "A", "Delta" },
                                { "K1", "", "Zed" },   { "K3", "", "Mid" } };
        // Nine links give eight tokens, as K8 with type X is left out. Each token is uid, type and
        // subject, with NULL shown as "". K2 and K5 tie on type and subject and come in uid order.
        QCOMPARE(m_model->getContextTokenListForUID(QStringLiteral("t")), expected);
        // The same outside the loaded list.
        TestedActionModel other(QStringLiteral("nothing"));
        QCOMPARE(other.getContextTokenListForUID(QStringLiteral("t")), expected);
        QCOMPARE(m_model->getContextTokenListForUID(QStringLiteral("u")), Tokens());
    }

    void contextsOfAType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("contexts");
        // Sorted by subject alone, unlike the tokens: K9 without a subject, Alpha twice, Beta,
        // Delta, Echo, Gamma, Mid, Zed. K8 is included here.
        QTest::newRow("all") << "ALL" << QStringList { "K9", "K2", "K5", "K4", "K7", "K8", "K6", "K3", "K1" };
        QTest::newRow("plain: empty and null") << "" << QStringList { "K3", "K1" };
        QTest::newRow("null text: plain") << QString() << QStringList { "K3", "K1" };
        QTest::newRow("responsible") << "R" << QStringList { "K9", "K2", "K5" };
        QTest::newRow("other letter") << "X" << QStringList { "K8" };
        // Types are matched by exact case, so "r" does not find the links of type "R".
        QTest::newRow("lower case") << "r" << QStringList();
        // The text is compared as a value. Pasted into the statement it would make the condition
        // true and return links.
        QTest::newRow("quote") << "' or ''='" << QStringList();
    }
    void contextsOfAType()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, contexts);
        QCOMPARE(m_model->getContextUIDListForUID(QStringLiteral("t"), type), contexts);
    }

    void addOneLinkPerContext()
    {
        const QString u = QStringLiteral("u");
        QVERIFY(m_model->addContextToItem(QStringLiteral("K1"), u, QString()));
        const QStringList links = storedLinks(u, QStringLiteral("K1"));
        QCOMPARE(links.size(), 1);
        QVERIFY2(links.first().endsWith(QLatin1Char(':')), qPrintable(links.first())); // empty, not NULL
        // Cutting off the colon leaves the uid of the new link, which is what the sync log files
        // the insert under, not the uid of the item.
        const QString linkUid = links.first().chopped(1);
        QCOMPARE(ItemFixture::syncLog(linkUid), QStringList { "INSERT tlitemcontext" });
        QCOMPARE(m_model->getContextUIDListForUID(u, QString()), QStringList { "K1" });
        QCOMPARE(m_model->getContextTokenListForUID(u), (Tokens { { "K1", "", "Zed" } }));

        // Already linked, in the same or another role: nothing is written.
        const int logRows = ItemFixture::syncLogRows();
        // An existing link counts as success. The role R asked for next does not replace the plain
        // link, so a role changes only by removing the link and adding it again.
        QVERIFY(m_model->addContextToItem(QStringLiteral("K1"), u, QString()));
        QVERIFY(m_model->addContextToItem(QStringLiteral("K1"), u, QStringLiteral("R")));
        QCOMPARE(storedLinks(u, QStringLiteral("K1")), links);
        QCOMPARE(ItemFixture::syncLogRows(), logRows);

        QVERIFY(m_model->addContextToItem(QStringLiteral("K2"), u, QStringLiteral("A")));
        // K2 was added later but comes first, because a link with a role sorts before a plain one.
        QCOMPARE(m_model->getContextTokenListForUID(u), (Tokens { { "K2", "A", "Alpha" }, { "K1", "", "Zed" } }));
    }

    void linksInOneLoopHaveTheirOwnUids()
    {
        const QString u = QStringLiteral("u");
        // The links are made in quick succession, so uids built from the time alone could repeat.
        // A set drops duplicates, and its size of 5 proves all are different.
        for (const char *context : { "K1", "K2", "K3", "K4", "K5" })
            QVERIFY(m_model->addContextToItem(QString::fromLatin1(context), u, QStringLiteral("C")));
        const QStringList uids = TestDatabase::column(QStringLiteral("select uid from tlitemcontext where itemuid='u'"));
        QCOMPARE(uids.size(), 5);
        QCOMPARE(QSet<QString>(uids.cbegin(), uids.cend()).size(), 5);
    }

    void failedLinkWritesNothing()
    {
        // The context K1 and the item u are both stored, so only the dropped table can make the
        // call fail.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("drop table tlitemcontext")));
        QVERIFY(!m_model->addContextToItem(QStringLiteral("K1"), QStringLiteral("u"), QString()));
        QCOMPARE(ItemFixture::syncLogRows(), 0);
    }

    void removeByExactRole()
    {
        const QString t = QStringLiteral("t");
        // Another role, or an empty type for a null one: nothing goes.
        QVERIFY(m_model->removeContextFromItem(QStringLiteral("K2"), t, QString()));
        QVERIFY(m_model->removeContextFromItem(QStringLiteral("K2"), t, QStringLiteral("A")));
        QVERIFY(m_model->removeContextFromItem(QStringLiteral("K3"), t, QString()));
        QVERIFY(m_model->removeContextFromItem(QStringLiteral("nothing"), t, QStringLiteral("R")));
        // All four calls above returned true without a match, so true does not mean that a link
        // was removed. The nine links and the empty log show it.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext")), 9);
        QCOMPARE(ItemFixture::syncLogRows(), 0);

        QVERIFY(m_model->removeContextFromItem(QStringLiteral("K2"), t, QStringLiteral("R")));
        // A null QString matches the empty type of K1, though it did not match the NULL type of K3
        // above.
        QVERIFY(m_model->removeContextFromItem(QStringLiteral("K1"), t, QString()));
        QCOMPARE(storedLinks(t, QStringLiteral("K2")), QStringList());
        QCOMPARE(storedLinks(t, QStringLiteral("K1")), QStringList());
        QCOMPARE(ItemFixture::syncLog(QStringLiteral("t>K2")), QStringList { "DELETE tlitemcontext" });
        QCOMPARE(ItemFixture::syncLog(QStringLiteral("t>K1")), QStringList { "DELETE tlitemcontext" });
        const Tokens tokens = m_model->getContextTokenListForUID(t);
        QVERIFY(!tokens.contains(QStringList { "K2", "R", "Alpha" }));
        QVERIFY(!tokens.contains(QStringList { "K1", "", "Zed" }));
    }

    void removeTheLastOfTwoLinks()
    {
        // Inserted directly because addContextToItem would not link the same context twice.
        QVERIFY(ProjectFixture::insert(QStringLiteral("tlitemcontext"), { { "uid", "first" },
                                                                          { "itemuid", "u" },
                                                                          { "contextuid", "K4" },
                                                                          { "type", "I" } }));
        QVERIFY(ProjectFixture::insert(QStringLiteral("tlitemcontext"), { { "uid", "second" },
                                                                          { "itemuid", "u" },
                                                                          { "contextuid", "K4" },
                                                                          { "type", "I" } }));
        QVERIFY(m_model->removeContextFromItem(QStringLiteral("K4"), QStringLiteral("u"), QStringLiteral("I")));
        // One call removes one link, the one with the higher id, and leaves its twin in place.
        QCOMPARE(storedLinks(QStringLiteral("u"), QStringLiteral("K4")), QStringList { "first:I" });
    }

    // The painter's values of loaded rows come from the cache: they equal
    // the database's answer, cost a statement pair per block of rows, and
    // follow the model's own changes.
    void cachedValuesEqualTheDatabase()
    {
        QVERIFY(ItemFixture::manyItems(QStringLiteral("m"), QStringLiteral("BIG"), 1200));
        // Caps the values bound to one statement at 999, below the 1200 items, so the cache cannot
        // fetch all rows at once and has to work in blocks.
        ItemFixture::limitBoundValues(999);
        TestedActionModel big(QStringLiteral("BIG"));
        // Its list does not hold these items, so it serves as the reference for what the database
        // answers.
        TestedActionModel outside(QStringLiteral("nothing"));
        QCOMPARE(big.rowCount(), 1200);
        int withTokens = 0;
        int withAttachments = 0;
        for (int row = 0; row < big.rowCount(); ++row) {
            const QString uid = big.index(row, ItemColumn::Uid).data().toString();
            const Tokens tokens = big.getContextTokenListForUID(uid);
            QCOMPARE(tokens, outside.getContextTokenListForUID(uid));
            QCOMPARE(big.getAttachmentCountForUID(uid), outside.getAttachmentCountForUID(uid));
            withTokens += tokens.isEmpty() ? 0 : 1;
            withAttachments += big.getAttachmentCountForUID(uid) > 0 ? 1 : 0;
        }
        // Link type "X" is no token: a fifth of the items have none.
        QCOMPARE(withTokens, 960);
        // A quarter of the 1200 items have attachments. Without these totals the loop would also
        // pass if both models returned nothing.
        QCOMPARE(withAttachments, 300);
    }

    void noStatementPerRow()
    {
        QVERIFY(ItemFixture::manyItems(QStringLiteral("m"), QStringLiteral("BIG"), 1200));
        TestedActionModel big(QStringLiteral("BIG"));
        // Makes the two calls a painter makes for each row and drops the results; only the
        // statements they cause matter.
        const auto paintAll = [&big] {
            for (int row = 0; row < big.rowCount(); ++row) {
                const QString uid = big.index(row, ItemColumn::Uid).data().toString();
                big.getContextTokenListForUID(uid);
                big.getAttachmentCountForUID(uid);
            }
        };
        // Started after the model is loaded, so the statements that read the list are not counted.
        StatementTrace trace;
        LogCapture log;
        paintAll();
        // Three blocks of rows, two statements each.
        QCOMPARE(log.count(QStringLiteral("SQL: ")), 6);
        // Clearing separates the passes: the second has to be answered from the cache alone, where
        // asking per row would take 2400 statements.
        log.clear();
        paintAll();
        QCOMPARE(log.count(QStringLiteral("SQL: ")), 0);
    }

    void cacheFollowsTheModelsChanges()
    {
        const QString t = QStringLiteral("t");
        // This read and the next fill the cache before anything changes; otherwise the later reads
        // could pass by loading fresh values.
        const Tokens before = m_model->getContextTokenListForUID(t);
        QCOMPARE(m_model->getAttachmentCountForUID(t), 0);

        QVERIFY(m_model->removeContextFromItem(QStringLiteral("K6"), t, QStringLiteral("C")));
        Tokens expected = before;
        expected.removeOne(QStringList { "K6", "C", "Gamma" });
        QCOMPARE(m_model->getContextTokenListForUID(t), expected);

        QVERIFY(ProjectFixture::insert(QStringLiteral("tlcontexts"), { { "uid", "K10" }, { "subject", "Kappa" } }));
        QVERIFY(m_model->addContextToItem(QStringLiteral("K10"), t, QStringLiteral("C")));
        expected.insert(4, QStringList { "K10", "C", "Kappa" });
        QCOMPARE(m_model->getContextTokenListForUID(t), expected);

        QVERIFY(m_model->addAttachment(QStringLiteral("https://example.org"), t));
        QCOMPARE(m_model->getAttachmentCountForUID(t), 1);
        // The model chooses the uid of the attachment itself, so it has to be looked up before it
        // can be removed.
        const QString attachment =
            TestDatabase::column(QStringLiteral("select uid from tlattachments where itemuid='t'")).value(0);
        m_model->removeAttachment(attachment);
        QCOMPARE(m_model->getAttachmentCountForUID(t), 0);
    }

private:
    std::unique_ptr<TestedActionModel> m_model;
};

TESSALY_TEST_MAIN(TestActionModelContexts)
#include "tst_actionmodelcontexts.moc"
