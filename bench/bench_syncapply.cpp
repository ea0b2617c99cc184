// Applies a received document of 10,000 changed items (and the 73 projects
// and contexts around them), in both versions: once onto the database it
// came from (every record an update) and once onto an empty one (every
// record an insert). Then the worst documents a peer can send within the
// size cap, each once, with its time and the peak memory it took beyond
// the document itself. "--worst" runs only those, "--rows" only the first.
// "--large" updates two stored items whose notes are values at the limit
// (a document of about 238 MiB, each version), applied from a file as the
// program applies what it received: time, peak memory beyond what the
// process held before, and the most the temporary folder held meanwhile.
#include "BenchDatabase.h"
#include "BenchMemory.h"
#include "BenchEnvironment.h"
#include "BenchTimer.h"
#include "BWDBHelper.h"
#include "FL1SyncController.h"
#include "SyncDocumentReader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>

namespace {

// The document is made by a function, not stored, so that each one is built only when its turn
// comes and the large ones are never in memory together.
struct WorstDocument
{
    const char *name;
    std::function<QByteArray()> make;
};

// Opens the SYNC element and leaves it open; each caller has to append the closing tag. Version
// "1.0" means the values that follow are written as plain text, not base64.
QByteArray head()
{
    return "<!DOCTYPE SYNC>\n<SYNC Sender=\"ME\" Version=\"1.0\">\n";
}

// 100,000 new items whose eight attributes come in as many orders.
QByteArray distinctOrders()
{
    std::array<QByteArray, 8> attributes { "name=\"n\"", "comment=\"c\"", "priority=\"2\"", "flagged=\"1\"",
                                           "category=\"3\"", "location=\"l\"", "delegatedto=\"d\"",
                                           "task_owner=\"o\"" };
    // next_permutation steps through the orders from the sorted one and returns to it after the
    // last, so sorting first fixes where the walk starts. Eight different texts have 40,320
    // orders.
    std::sort(attributes.begin(), attributes.end());
    QByteArray doc = head() + "<INSERT_UPDATE><tlitems>\n";
    for (int i = 0; i < 100000; ++i) {
        std::next_permutation(attributes.begin(), attributes.end());
        doc += "<RECORD uid=\"order" + QByteArray::number(i) + "\"";
        for (const QByteArray &a : attributes)
            doc += ' ' + a;
        doc += "/>\n";
    }
    return doc + "</tlitems></INSERT_UPDATE></SYNC>\n";
}

// As many records as the default limit allows, each only a new uid.
QByteArray mostRecords(qint64 limit)
{
    QByteArray doc = head() + "<INSERT_UPDATE><tlitemprogress>\n";
    // A record takes 18 bytes plus the digits of its number, so 24 bytes each are enough for
    // numbers of up to six digits. With longer numbers the array simply grows again.
    doc.reserve(limit * 24);
    for (qint64 i = 0; i < limit - 2; ++i)
        doc += "<RECORD uid=\"r" + QByteArray::number(i) + "\"/>\n";
    return doc + "</tlitemprogress></INSERT_UPDATE></SYNC>\n";
}

// One record with about 65 million child elements. The count is the space left by the start and
// end divided by the four bytes of "<a/>", rounded down, so the document is at most 250 MiB and no
// more than three bytes short of it.
QByteArray emptyElements()
{
    const QByteArray start = head() + "<INSERT_UPDATE><tlitems><RECORD uid=\"e\">";
    const QByteArray end = "</RECORD></tlitems></INSERT_UPDATE></SYNC>\n";
    return start + QByteArray("<a/>").repeated((250 * 1024 * 1024 - start.size() - end.size()) / 4) + end;
}

// Well-formed, but without a single RECORD. Each level costs seven bytes, so 2,000,000 levels make
// a document of only about 14 MB: depth is what it tests, not size.
QByteArray deepNest()
{
    return head() + QByteArray("<a>").repeated(2000000) + QByteArray("</a>").repeated(2000000) + "</SYNC>\n";
}

// The size is part of the uid, so calls with different sizes make different items, and a later one
// is not an update of an earlier one.
QByteArray oneValue(qint64 bytes)
{
    return head() + "<INSERT_UPDATE><tlitems><RECORD uid=\"v" + QByteArray::number(bytes) + "\" comment=\""
        + QByteArray(bytes, 'v') + "\"/></tlitems></INSERT_UPDATE></SYNC>\n";
}

// Two records of items "big-1" and "big-2" whose notes are values of
// valueBytes bytes as the document carries them (in Version "1.1" base64
// of a text of three quarters that size).
QByteArray twoLargeNotes(bool cloud, qint64 valueBytes, char fill)
{
    QByteArray doc = "<!DOCTYPE SYNC>\n<SYNC Sender=\"ME\" Version=\"" + QByteArray(cloud ? "1.1" : "1.0")
        + "\">\n<INSERT_UPDATE><tlitems>\n";
    // Base64 turns three bytes into four characters, so 1,000 value bytes need a text of 750.
    // Dividing first keeps the text a multiple of three, which avoids padding; a size not
    // divisible by four comes out up to three bytes shorter.
    const QByteArray value = cloud ? QByteArray(valueBytes / 4 * 3, fill).toBase64() : QByteArray(valueBytes, fill);
    for (const QByteArray &uid : { QByteArray("big-1"), QByteArray("big-2") }) {
        doc += "<RECORD uid=\"" + (cloud ? uid.toBase64() : uid) + "\" comment=\"";
        doc += value;
        doc += "\"/>\n";
    }
    return doc + "</tlitems></INSERT_UPDATE></SYNC>\n";
}

// The most the files directly in the temporary folder held while it ran.
class TemporaryFilesProbe : public QThread
{
public:
    qint64 mostBytes() const { return m_most; }
    // Has to be called before the object goes away, as a QThread must not be destroyed while it
    // runs. It returns once the current listing and sleep are over, and from then on mostBytes()
    // no longer changes.
    void stop()
    {
        requestInterruption();
        wait();
    }

protected:
    // Samples the folder about every 20 ms, so a file that comes and goes between two samples is
    // not seen. Subfolders are left out, while files that were there before are counted.
    void run() override
    {
        while (!isInterruptionRequested()) {
            qint64 bytes = 0;
            for (const QFileInfo &f : QDir(QDir::tempPath()).entryInfoList(QDir::Files | QDir::Hidden))
                bytes += f.size();
            m_most = std::max(m_most.load(), bytes);
            msleep(20);
        }
    }

private:
    // Atomic because the probe's thread writes it while another thread may call mostBytes().
    std::atomic<qint64> m_most { 0 };
};

// Applies documents from files with two large notes each: first one that
// makes the items, then one that replaces both notes (measured).
bool largeValues(const SyncReadLimits &limits, const QDateTime &started)
{
    bool ok = true;
    for (const bool cloud : { false, true }) {
        FL1SyncController engine(cloud ? SyncPolicy::cloudService() : SyncPolicy::partnerApp());
        engine.setDatabase(BWDBHelper::masterDatabase());
        qint64 documentBytes = 0;
        // Writes to the same path each time, replacing the document before. The file is closed and
        // the document's memory freed on return, so neither counts in the later measurement. An
        // earlier failure in ok survives, yet the file is still written because ok stands last.
        const auto fromFile = [&](char fill) {
            const QString path = QDir::tempPath() + QStringLiteral("/bench-large-document.xml");
            QFile file(path);
            const QByteArray doc = twoLargeNotes(cloud, limits.maxValueBytes, fill);
            documentBytes = doc.size();
            ok = file.open(QIODevice::WriteOnly) && file.write(doc) == doc.size() && ok;
            return path;
        };
        const QString path = fromFile('o');
        SyncApplyResult result = engine.applyDocumentsFromSyncPartner({ SyncDocumentSource::fromFile(path) },
                                                                      QStringLiteral("large"), started);
        // Either kind of change is accepted: the first version inserts the two items, and the
        // second finds the same uids in the same database.
        ok = ok && result.isApplied() && result.inserted + result.updated == 2;
        // A different fill character makes both notes differ from the stored ones. The returned
        // path is the one already held.
        fromFile('v');
        // Reset after both documents were built and the first was applied, or their memory would
        // show up as the peak of the measured run. VmRSS is what the process holds now, VmHWM the
        // highest it has held since the reset.
        BenchMemory::resetPeak();
        const qint64 before = BenchMemory::statusMb("VmRSS:");
        TemporaryFilesProbe temporary;
        temporary.start();
        QElapsedTimer timer;
        timer.start();
        result = engine.applyDocumentsFromSyncPartner({ SyncDocumentSource::fromFile(path) },
                                                      QStringLiteral("large"), started);
        const qint64 ms = timer.elapsed();
        const qint64 peak = BenchMemory::statusMb("VmHWM:");
        // The probe stops before the document is removed, since the document's own size is
        // subtracted from the probe's figure below.
        temporary.stop();
        QFile::remove(path);
        ok = ok && result.isApplied() && result.updated == 2;
        // The aim is twice the document in units of 1,000,000 bytes, so a document of 250,000,000
        // bytes prints 500 MB.
        QTextStream(stdout) << "two notes of " << limits.maxValueBytes / (1024 * 1024) << " MiB updated, Version "
                            << engine.policy().version() << " (" << documentBytes / (1024 * 1024)
                            << " MiB document, from a file): "
                            << (result.isApplied() ? QStringLiteral("applied") : QStringLiteral("refused (%1)").arg(result.error))
                            << ", " << ms << " ms, peak " << peak - before << " MB beyond the " << before
                            << " MB held before (aim " << 2 * documentBytes / (1000 * 1000)
                            << " MB and a fixed part), temporary files at most "
                            << (temporary.mostBytes() - documentBytes) / (1000 * 1000) << " MB\n";
    }
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::prepareApplication(app);
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=false"));
    if (!environment.isValid()) {
        QTextStream(stderr) << "bench_syncapply: no private environment\n";
        return 1;
    }

    // This mode works on a fresh, empty database and returns here, so none of the other
    // measurements run with it.
    if (app.arguments().contains(QStringLiteral("--large"))) {
        return BenchDatabase::openFreshSQLite()
                && largeValues(SyncReadLimits::fromSettings(), QDateTime::currentDateTimeUtc())
            ? 0
            : 1;
    }
    BenchDatabaseSpec spec;
    spec.projects = 50;
    spec.contexts = 20;
    spec.items = 10000;
    spec.maxLinksPerItem = 0;
    if (!BenchDatabase::openAndFill(QStringLiteral("bench_syncapply"), spec))
        return 1;
    const bool worstOnly = app.arguments().contains(QStringLiteral("--worst"));
    const bool rowsOnly = app.arguments().contains(QStringLiteral("--rows"));
    const QDateTime started = QDateTime::currentDateTimeUtc();
    QList<SyncChangeDocument> documents;
    // The order matters: the loop further down takes document 0 for the partner policy and
    // document 1 for the cloud one. Both are made before anything is applied.
    for (const SyncPolicy &policy : { SyncPolicy::partnerApp(), SyncPolicy::cloudService() }) {
        FL1SyncController engine(policy);
        engine.setDatabase(BWDBHelper::masterDatabase());
        documents << engine.getChangesForSyncPartner(QString());
        QTextStream(stdout) << "Version " << policy.version() << " document: " << documents.last().text.size()
                            << " bytes, " << documents.last().text.count("<RECORD") << " records\n";
    }

    bool ok = true;
    // One bad run leaves ok false for good. A document that was applied but had a record refused
    // counts as a failure too.
    const auto apply = [&ok, &started](FL1SyncController &engine, const QByteArray &document) {
        const SyncApplyResult result = engine.applyChangesFromSyncPartner(document, QStringLiteral("partner"), started);
        ok = ok && result.isApplied() && result.refused == 0;
    };
    for (int i = 0; i < (worstOnly ? 0 : 2); ++i) {
        FL1SyncController engine(i == 0 ? SyncPolicy::partnerApp() : SyncPolicy::cloudService());
        const QByteArray &document = documents.at(i).text;
        // Parses into a throwaway result without touching the database, so the share of reading
        // can be told from that of applying in the next two times.
        BenchTimer::measure(QStringLiteral("Version %1, reading alone").arg(engine.policy().version()), 5, [&] {
            SyncIncomingDocument incoming;
            SyncApplyResult result;
            ok = SyncDocumentReader::read(document, FL1SyncController::maxDocumentBytes(), &incoming, &result) && ok;
        });
        // The engine was made without a database; the last function hands it one before the timed
        // apply.
        BenchTimer::measure(QStringLiteral("Version %1 onto its own database (updates)").arg(engine.policy().version()),
                            5, [&] { apply(engine, document); },
                            [&] { engine.setDatabase(BWDBHelper::masterDatabase()); });
        BenchTimer::measure(QStringLiteral("Version %1 onto an empty database (inserts)").arg(engine.policy().version()),
                            5, [&] { apply(engine, document); },
                            [&] {
                                // The engine lets go of its database before a fresh one is opened,
                                // then receives the new one. Each run needs an empty database, as
                                // a second apply onto the same one would measure updates instead
                                // of inserts.
                                engine.setDatabase(QSqlDatabase());
                                ok = BenchDatabase::openFreshSQLite() && ok;
                                engine.setDatabase(BWDBHelper::masterDatabase());
                            });
        QTextStream(stdout) << "  " << BenchDatabase::summary() << '\n';
        // The next version starts from a full database again.
        engine.setDatabase(QSqlDatabase());
        // Also done after the last version, so the worst documents below meet a filled database
        // whether or not this loop ran.
        ok = BenchDatabase::openFreshSQLite() && BenchDatabase::fill(spec) && ok;
    }
    if (!ok)
        QTextStream(stderr) << "bench_syncapply: a document was not applied whole\n";

    // If --worst is given as well, neither part runs, since the loop above was skipped too.
    if (rowsOnly)
        return ok ? 0 : 1;
    const SyncReadLimits limits = SyncReadLimits::fromSettings();
    const WorstDocument worst[] = {
        { "100,000 records, attributes in distinct orders", distinctOrders },
        { "records up to the limit", [&limits] { return mostRecords(limits.maxRecords); } },
        { "250 MiB of empty elements", emptyElements },
        { "2,000,000 nested elements", deepNest },
        { "one value at the limit", [&limits] { return oneValue(limits.maxValueBytes); } },
        { "one value of 200 MB", [] { return oneValue(200 * 1000 * 1000); } },
    };
    // One engine and one database serve all the worst documents, so what one inserts is still
    // there for the next. Their uids start differently ("order", "r", "e", "v"), which keeps them
    // apart.
    FL1SyncController engine(SyncPolicy::partnerApp());
    engine.setDatabase(BWDBHelper::masterDatabase());
    for (const WorstDocument &w : worst) {
        // Built before the peak is reset and the held memory is read, so the document itself is
        // part of "before" and not of the printed peak.
        const QByteArray document = w.make();
        BenchMemory::resetPeak();
        const qint64 before = BenchMemory::statusMb("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        const SyncApplyResult result = engine.applyChangesFromSyncPartner(document, QStringLiteral("worst"), started);
        const qint64 ms = timer.elapsed();
        QTextStream(stdout) << w.name << " (" << document.size() / (1024 * 1024) << " MiB): "
                            << (result.isApplied() ? QStringLiteral("applied, %1 inserted").arg(result.inserted)
                                                   : QStringLiteral("refused (%1)").arg(result.error))
                            << ", " << ms << " ms, peak " << BenchMemory::statusMb("VmHWM:") - before
                            << " MB beyond the " << before << " MB held before\n";
    }
    // Only the first part decides the exit code. A worst document may be refused without failing
    // the run, as its outcome is just printed.
    return ok ? 0 : 1;
}
