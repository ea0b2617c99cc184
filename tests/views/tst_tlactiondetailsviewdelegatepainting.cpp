/*
 * Paints single rows of a project's item list through TLActionDetailsViewDelegate and checks the
 * outcome by pixel probes, by signals, by the size of the recorded drawing and by counting SQL
 * statements. Before each case a fresh database is opened on the current backend, filled with the
 * small project P and put behind a ProjectItems model, which the cases reach through m_model. The
 * cases find a row by uid or by number and hand it to a delegate of their own, so no state of a
 * delegate passes from one case to the next. Rows are 600 wide, which the probe positions rely on.
 */
#include "ActionModel.h"
#include "AppGlobals.h"
#include "BWDBHelper.h"
#include "ItemColumn.h"
#include "ItemFixture.h"
#include "ItemRowPainting.h"
#include "LogCapture.h"
#include "ProjectFixture.h"
#include "StatementTrace.h"
#include "TLActionDetailsViewDelegate.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QAbstractItemModelTester>
#include <QFontMetrics>
#include <QPicture>
#include <QSignalSpy>

using namespace ItemRowPainting;

namespace {

// 33 characters four times over, 132 in all, so the title has to be cut in a row 600 wide.
const QString kLongTitle = QStringLiteral("A title far too long for its row ").repeated(4);

// Numbers the uids from 0: attach("both", 2) writes "both>att0" and "both>att1". Stops at the
// first insert that fails and returns false; a count of 0 writes nothing and returns true.
bool attach(const QString &item, int count)
{
    bool ok = true;
    for (int n = 0; ok && n < count; ++n)
        ok = ProjectFixture::insert(QStringLiteral("tlattachments"),
                                    { { "uid", item + QStringLiteral(">att%1").arg(n) },
                                      { "itemuid", item },
                                      { "link", QStringLiteral("https://example.org/%1").arg(n) },
                                      { "att_type", "URL" } });
    return ok;
}

// Project P: "tagged" with a plain and a responsible context; "both" with a
// long title, a comment and two attachments; "clip" with one attachment;
// "three" with three; "none" plain.
bool buildFixture()
{
    // The map is taken by value, so the additions go into a copy. Insert replaces a field already
    // there, so a caller cannot set its own project, priority or flag this way.
    const auto inP = [](QVariantMap fields) {
        fields.insert(QStringLiteral("tlprojects_uid"), QStringLiteral("P"));
        fields.insert(QStringLiteral("priority"), 1);
        fields.insert(QStringLiteral("flagged"), 0);
        return fields;
    };
    using ItemFixture::item;
    // The order matters: the project comes before its items, and both contexts and the item before
    // the links that join them. The chain ends at the first failure, and init() then fails the
    // case.
    return ItemFixture::project(QStringLiteral("P"), QStringLiteral("Project P"))
        && ItemFixture::context(QStringLiteral("C1"), QStringLiteral("Home"))
        && ItemFixture::context(QStringLiteral("C2"), QStringLiteral("Office"))
        && item("tagged", inP({ { "name", "Tagged" } })) && ItemFixture::link("tagged", "C1", "")
        && ItemFixture::link("tagged", "C2", "R")
        && item("both", inP({ { "name", kLongTitle }, { "comment", "note" } })) && attach("both", 2)
        && item("clip", inP({ { "name", "Clip" } })) && attach("clip", 1)
        && item("three", inP({ { "name", "Three" } })) && attach("three", 3)
        && item("none", inP({ { "name", "None" } }));
}

// A megabyte of letters without a break.
QString megabyte()
{
    // 1 << 20 is 1,048,576 characters. Uninitialized skips the filling, so the loop below has to
    // write each position before the text is used.
    QString text(1 << 20, Qt::Uninitialized);
    // Runs through a to z again and again: position 25 gets z, position 26 gets a.
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(u'a' + char16_t(i % 26));
    return text;
}

// Every item of a list (P unless told), completed ones too, watched by the
// model tester.
class ProjectItems : public ActionModel
{
public:
    // An empty list argument is not the default: without an argument the list is P, and the case
    // with the long list name passes PB.
    explicit ProjectItems(const QString &list = QStringLiteral("P"))
        : ActionModel(BWDBHelper::masterDatabase(), list, ActionModelListMode, QString(), QDateTime(),
                      QDateTime(), 7, 3, 0, QString(), QString(), 0, 0)
        , m_tester(this, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
    }

private:
    // As a member it is built after the ActionModel base and destroyed before it, so it never
    // watches a half-built model. What it finds wrong is reported as a test failure.
    QAbstractItemModelTester m_tester;
};


} // namespace

class TestTLActionDetailsViewDelegatePainting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Global data: every test function runs once for each backend row added here, times its own
    // data rows.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    // The delegate's pickers load their files from beside the executable.
    void initTestCase() { setAppDirPath(QCoreApplication::applicationDirPath()); }
    // Runs before each data row. The model comes last because it is built on the database just
    // opened and on the rows just written.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(buildFixture());
        m_model = std::make_unique<ProjectItems>();
    }
    // Drops the model before the next init() opens another database under it.
    void cleanup()
    {
        m_model.reset();
    }

    void paintsModelRows_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<Probe>>("probes");
        // Held as an int because a data row accepts only the exact type of its column, which is
        // int here; the cast in the selected row below has the same reason.
        const int plain = QStyle::State_Enabled;
        // Tags from (43, 22); the title moves up to T+5 above them.
        QTest::newRow("tags") << "tagged" << plain
                              << QList<Probe> { pixel(45, 28, over(QColor(164, 189, 236, 50), listCard(28)), 4),
                                                marks(QRect(40, 5, 40, 8)), marks(QRect(469, 6, 60, 14)) };
        // Same pixel as in the row before, but the tag is expected in another colour and at alpha
        // 80 instead of 50, again blended over the card behind it.
        QTest::newRow("tags of a selected row") << "tagged" << int(plain | QStyle::State_Selected | QStyle::State_Active)
                                                << QList<Probe> {
                                                       pixel(45, 28, over(QColor(109, 149, 224, 80), listCard(28)), 4) };
        // Attachments at L+W-166, the note at L+W-180, the title elided to W-224.
        QTest::newRow("attachments and comment")
            << "both" << plain
            << QList<Probe> { marks(QRect(434, 14, 14, 14)), marks(QRect(420, 14, 14, 14)),
                              marks(QRect(396, 14, 20, 14)), noMarks(QRect(416, 14, 4, 14)),
                              noMarks(QRect(40, 3, 300, 10)) };
        // The place of the note stays blank: without a comment the attachments image does not move
        // over into it.
        QTest::newRow("attachments only") << "clip" << plain
                                          << QList<Probe> { marks(QRect(434, 14, 14, 14)),
                                                            noMarks(QRect(420, 14, 14, 14)) };
        // The blank stretch from 400 to 448 spans the places of both images, while the text at the
        // right, from 469, is still there.
        QTest::newRow("neither") << "none" << plain
                                 << QList<Probe> { noMarks(QRect(400, 14, 48, 14)), marks(QRect(469, 6, 60, 14)) };
    }
    // The state travels as an int and is turned back into flags here. The row's tag, with hyphens
    // for spaces, makes a distinct image name for each row.
    void paintsModelRows()
    {
        QFETCH(QString, uid);
        QFETCH(int, state);
        QFETCH(QList<Probe>, probes);
        TLActionDetailsViewDelegate delegate;
        const QImage image = paintRow(delegate, m_model->indexForUID(uid), QRect(0, 0, 600, 42), QStyle::State(state),
                                      QStringLiteral("itemrow-model-")
                                          + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY_PROBES(image, probes, 0);
    }

    // Singular for one, plural for three, and no text at all, not a zero, for none.
    void attachmentCountOfTheEditedRow_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << "none" << "";
        QTest::newRow("one") << "clip" << "1 Attachment";
        QTest::newRow("three") << "three" << "3 Attachments";
    }
    void attachmentCountOfTheEditedRow()
    {
        QFETCH(QString, uid);
        QFETCH(QString, text);
        TLActionDetailsViewDelegate delegate;
        const QModelIndex index = m_model->indexForUID(uid);
        // Has to come before sizeHint(): the height wanted below is that of the row being edited.
        delegate.setEditedIndex(index);
        const QRect rect(0, 0, 600, delegate.sizeHint(QStyleOptionViewItem(), index).height());
        const QImage image = paintRow(delegate, index, rect, QStyle::State_Enabled,
                                      QStringLiteral("itemrow-model-edited-") + QString::fromLatin1(QTest::currentDataTag()));
        // The attachments image is drawn even without attachments.
        QVERIFY(check(image, marks(QRect(452, 21, 14, 14))).isEmpty());
        // Where the text ends, left of the flag.
        int right = -1;
        // Columns are walked from left to right, so the last dark pixel met sets the right edge of
        // the text. Anything with a grey value under 200 counts as dark; with none between 469 and
        // 554, right stays -1.
        for (int x = 469; x < 555; ++x) {
            for (int y = 23; y < 37; ++y) {
                if (qGray(image.pixel(x, y)) < 200)
                    right = x;
            }
        }
        if (text.isEmpty()) {
            QCOMPARE(right, -1);
        } else {
            // The text starts at 469 and its advance in the delegate's own font gives the end. Ink
            // seldom stops exactly at the advance, hence the 3 pixels either way: an advance of 70
            // gives 539 and accepts 536 to 542.
            const int expected = 469 + QFontMetrics(TLActionDetailsViewDelegate::fontForType(2)).horizontalAdvance(text);
            QVERIFY2(qAbs(right - expected) <= 3, qPrintable(QStringLiteral("text ends at %1, not %2").arg(right).arg(expected)));
        }
    }

    void selectedRowBecomesCurrentOnce()
    {
        TLActionDetailsViewDelegate delegate;
        // Counts over the whole case, so the numbers compared below are running totals, not counts
        // per paint.
        QSignalSpy layouts(m_model.get(), &QAbstractItemModel::layoutChanged);
        const QModelIndex first = m_model->index(0, 0);
        const QModelIndex second = m_model->index(1, 0);
        const QStyle::State selected = QStyle::State_Enabled | QStyle::State_Selected;
        const auto paint = [&delegate](const QModelIndex &index, QStyle::State state) {
            paintRow(delegate, index, QRect(0, 0, 600, 42), state, QStringLiteral("itemrow-current"));
            // A new current row asks its model for a layout by a posted
            // call: delivered here, whether or not the paint asked for one.
            QCoreApplication::sendPostedEvents();
        };

        paint(first, selected);
        QCOMPARE(delegate.currentIndex(), QModelIndex(first));
        QCOMPARE(layouts.count(), 1);
        // Neither the same selected row again nor another row painted unselected may change the
        // current row or ask for a layout.
        paint(first, selected);
        paint(second, QStyle::State_Enabled);
        QCOMPARE(layouts.count(), 1);
        QCOMPARE(delegate.currentIndex(), QModelIndex(first));
        paint(second, selected);
        QCOMPARE(delegate.currentIndex(), QModelIndex(second));
        QCOMPARE(layouts.count(), 2);

        // Going idle forgets the current row, so painting the second row again counts as a new one
        // and brings the third layout.
        delegate.setState(TLActionDetailsViewDelegate::IdleState);
        QVERIFY(!delegate.currentIndex().isValid());
        paint(second, selected);
        QCOMPARE(layouts.count(), 3);
    }

    // Received texts of a megabyte: a row lays out no more of them than it
    // shows. The server keeps names to 255 characters; a SQLite file takes
    // any length.
    void megabyteTextsPaintTheirBeginning_data()
    {
        // "edited" opens the row at its full height; "nameOnly" marks texts stored in a name,
        // which cannot be that long on PostgreSQL.
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("nameOnly");
        QTest::addColumn<QList<Probe>>("probes");
        QTest::newRow("title") << "bigtitle" << "P" << false << true
                               << QList<Probe> { marks(QRect(40, 14, 300, 10)), marks(QRect(469, 6, 60, 14)) };
        QTest::newRow("context name") << "bigtag" << "P" << false << true
                                      << QList<Probe> { marks(QRect(40, 5, 40, 8)), marks(QRect(45, 24, 300, 9)) };
        QTest::newRow("list name") << "inbig" << "PB" << false << true
                                   << QList<Probe> { marks(QRect(469, 6, 120, 14)) };
        QTest::newRow("note of the edited row") << "bignote" << "P" << true << false
                                                << QList<Probe> { marks(QRect(42, 40, 300, 200)) };
    }
    void megabyteTextsPaintTheirBeginning()
    {
        QFETCH_GLOBAL(int, backend);
        QFETCH(QString, uid);
        QFETCH(QString, list);
        QFETCH(bool, edited);
        QFETCH(bool, nameOnly);
        QFETCH(QList<Probe>, probes);
        if (nameOnly && backend == TestDatabase::PostgreSQL)
            QSKIP("The server keeps names to 255 characters: only notes can be this long there.");
        const QString huge = megabyte();
        // Like inP in the fixture, but with the project as a parameter, since one row is filed in
        // PB.
        const auto inList = [](const QString &project, QVariantMap fields) {
            fields.insert(QStringLiteral("tlprojects_uid"), project);
            fields.insert(QStringLiteral("priority"), 1);
            fields.insert(QStringLiteral("flagged"), 0);
            return fields;
        };
        // Only the row under test is written, so the other cases never carry a megabyte. The last
        // branch serves "bignote", the one uid not named above.
        bool written = true;
        if (uid == QLatin1String("bigtitle"))
            written = ItemFixture::item(uid, inList("P", { { "name", huge } }));
        else if (uid == QLatin1String("bigtag"))
            written = ItemFixture::context(QStringLiteral("KB"), huge)
                && ItemFixture::item(uid, inList("P", { { "name", "Tagged" } }))
                && ItemFixture::link(uid, QStringLiteral("KB"), QStringLiteral(""));
        else if (uid == QLatin1String("inbig"))
            written = ItemFixture::project(QStringLiteral("PB"), huge)
                && ItemFixture::item(uid, inList("PB", { { "name", "In the long list" } }));
        else
            written = ItemFixture::item(uid, inList("P", { { "name", "Noted" }, { "comment", huge } }));
        QVERIFY(written);
        // The model from init() was made before this row was written and shows P only, so a new
        // one is built for the list asked for.
        m_model = std::make_unique<ProjectItems>(list);

        TLActionDetailsViewDelegate delegate;
        const QModelIndex index = m_model->indexForUID(uid);
        QVERIFY(index.isValid());
        if (edited) {
            delegate.setEditedIndex(index);
            // The edited row is as tall as it gets.
            QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), index).height(), 280);
        }
        const QRect rect(0, 0, 600, edited ? 280 : 42);
        // What the row hands to the text layout, recorded: a beginning of
        // the text, never the megabyte.
        QPicture recorded;
        {
            // The inner block ends the painter, and with it the recording, before the size is
            // read.
            QPainter painter(&recorded);
            QStyleOptionViewItem option;
            option.rect = rect;
            option.state = QStyle::State_Enabled;
            delegate.paint(&painter, option, index);
        }
        // The limit is 262,144 bytes. The whole text has 1,048,576 characters and would break it
        // even at one byte each.
        QVERIFY2(recorded.size() < 256 * 1024, qPrintable(QStringLiteral("%1 bytes").arg(recorded.size())));
        const QImage image = paintRow(delegate, index, rect, QStyle::State_Enabled,
                                      QStringLiteral("itemrow-megabyte-")
                                          + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY_PROBES(image, probes, 0);
    }

    void repaintRunsNoStatement()
    {
        TLActionDetailsViewDelegate delegate;
        // The rows are painted over one another in an image nobody looks at; only the statements
        // matter. The painter is declared after the image and so is destroyed before it, as
        // QPainter requires.
        const auto paintAll = [&] {
            QImage image(620, 60, QImage::Format_ARGB32);
            QPainter painter(&image);
            for (int row = 0; row < m_model->rowCount(); ++row) {
                QStyleOptionViewItem option;
                option.rect = QRect(0, 0, 600, 42);
                delegate.paint(&painter, option, m_model->index(row, 0));
            }
        };
        paintAll();
        // Trace and log start after the first round, which may read from the database. From here
        // on, a repaint of unchanged rows must find what it needs already loaded.
        StatementTrace trace;
        LogCapture log;
        paintAll();
        QCOMPARE(log.count(QStringLiteral("SQL: ")), 0);
        // A new load reads again.
        m_model->reloadItems();
        paintAll();
        // The log still runs, so this takes in the reload and the third round. It also shows that
        // statements do reach the log, without which the zero above would mean nothing.
        QVERIFY(log.count(QStringLiteral("SQL: ")) > 0);
    }

private:
    // Made anew by init(), replaced by the megabyte cases and dropped in cleanup().
    std::unique_ptr<ProjectItems> m_model;
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output is included below, after
// the class.
TESSALY_TEST_MAIN(TestTLActionDetailsViewDelegatePainting)
#include "tst_tlactiondetailsviewdelegatepainting.moc"
