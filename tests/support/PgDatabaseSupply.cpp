#include "PgDatabaseSupply.h"

#include "TestDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {

const QString kTemplate = QStringLiteral("tessaly_template");

QString newName()
{
    return QStringLiteral("t_%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

QSqlDatabase openAdmin(const QString &connection)
{
    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    admin.setHostName(TestDatabase::pgHost());
    admin.setPort(TestDatabase::pgPort());
    admin.setUserName(TestDatabase::pgUser());
    admin.setPassword(TestDatabase::pgPassword());
    admin.setDatabaseName(QStringLiteral("postgres"));
    admin.open();
    return admin;
}

// A copy of the template's files: the server's default since version 15
// writes every page of the copy to its log and to its buffers, which the
// next checkpoint (every drop makes one) writes out again, three times the
// work in all.
QString copyStrategy(QSqlDatabase &admin)
{
    QSqlQuery q(admin);
    const bool hasStrategies = q.exec(QStringLiteral("show server_version_num")) && q.next()
        && q.value(0).toInt() >= 150000;
    return hasStrategies ? QStringLiteral(" strategy file_copy") : QString();
}

// The name and template are made here from digits and letters;
// identifiers cannot be bound.
bool create(QSqlDatabase &admin, const QString &name, const QString &templ, QString *error)
{
    if (!admin.isOpen() && !admin.open()) {
        *error = admin.lastError().text();
        return false;
    }
    QSqlQuery q(admin);
    if (q.exec(QStringLiteral("create database %1 template %2%3").arg(name, templ, copyStrategy(admin))))
        return true;
    *error = q.lastError().text();
    return false;
}

QString dropStatement(const QString &name)
{
    return QStringLiteral("drop database if exists %1 with (force)").arg(name);
}

} // namespace

PgDatabaseSupply &PgDatabaseSupply::instance()
{
    static PgDatabaseSupply *supply = new PgDatabaseSupply;
    return *supply;
}

QString PgDatabaseSupply::take(const QString &templ, QString *error)
{
    if (TestDatabase::pgHost().isEmpty()) {
        *error = QStringLiteral("TESSALY_TEST_PG_HOST is not set: run the tests through ./test.sh, "
                                "which starts the PostgreSQL cluster");
        return QString();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_started) {
        m_started = true;
        qAddPostRoutine(finish);
        m_worker = std::thread([this] { run(); });
    }
    if (templ != kTemplate) {
        // Rare (databases without tables): made here, while the worker waits.
        lock.unlock();
        const QString name = newName();
        bool ok;
        {
            QSqlDatabase admin = openAdmin(QStringLiteral("TESTADMIN"));
            ok = create(admin, name, templ, error);
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("TESTADMIN"));
        lock.lock();
        if (!ok)
            return QString();
        m_created << name;
        return name;
    }
    m_wanted = m_wanted || m_spare.isEmpty();
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_spare.isEmpty() || !m_spareError.isEmpty(); });
    const QString name = m_spare;
    *error = m_spareError;
    m_spare.clear();
    m_spareError.clear();
    // The next case's database is made while this one runs.
    m_wanted = true;
    m_changed.notify_all();
    return name;
}

void PgDatabaseSupply::run()
{
    const QString connection = QStringLiteral("TESTSUPPLY");
    {
        QSqlDatabase admin = openAdmin(connection);
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_wanted || m_stopping; });
            if (m_stopping)
                break;
            lock.unlock();
            const QString name = newName();
            QString error;
            const bool ok = create(admin, name, kTemplate, &error);
            lock.lock();
            m_wanted = false;
            if (ok) {
                m_spare = name;
                m_created << name;
            } else {
                m_spareError = error.isEmpty() ? QStringLiteral("create database failed") : error;
            }
            m_changed.notify_all();
        }
        lock.unlock();
        admin.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

void PgDatabaseSupply::finish()
{
    PgDatabaseSupply &supply = instance();
    supply.stopWorker();
    supply.dropAll();
}

void PgDatabaseSupply::stopWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

// Else a long series of runs on one cluster fills its disk.
void PgDatabaseSupply::dropAll()
{
    if (m_created.isEmpty())
        return;
    QStringList arguments { QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-w"),
                            QStringLiteral("-h"), TestDatabase::pgHost(),
                            QStringLiteral("-p"), QString::number(TestDatabase::pgPort()),
                            QStringLiteral("-U"), TestDatabase::pgUser(),
                            QStringLiteral("-d"), QStringLiteral("postgres") };
    for (const QString &name : std::as_const(m_created))
        arguments << QStringLiteral("-c") << dropStatement(name);
    const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    if (!psql.isEmpty()) {
        QProcess dropper;
        dropper.setProgram(psql);
        dropper.setArguments(arguments);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), TestDatabase::pgPassword());
        environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
        dropper.setProcessEnvironment(environment);
        // Nothing of the test's own: CTest waits for whoever holds its output.
        dropper.setStandardInputFile(QProcess::nullDevice());
        dropper.setStandardOutputFile(QProcess::nullDevice());
        dropper.setStandardErrorFile(QProcess::nullDevice());
        if (dropper.startDetached()) {
            m_created.clear();
            return;
        }
    }
    {
        QSqlDatabase admin = openAdmin(QStringLiteral("TESTADMIN"));
        if (admin.isOpen()) {
            QSqlQuery q(admin);
            for (const QString &name : std::as_const(m_created))
                q.exec(dropStatement(name));
            admin.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("TESTADMIN"));
    m_created.clear();
}
