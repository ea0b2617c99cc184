/*
 * Checks that SecretStore keeps values in a file of its own, readable by its owner alone, and that
 * old values move there out of QSettings. The tests look at the files on disk as well as at what
 * read returns.
 */
#include "SecretStore.h"
#include "TestMain.h"

#include <QFile>
#include <QSettings>

class TestSecretStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writeReadRemoveInPrivateFile()
    {
        QVERIFY(SecretStore::write(QStringLiteral("prefCloudToken"), QStringLiteral("s3cr'et")));
        QCOMPARE(SecretStore::read(QStringLiteral("prefCloudToken")), QStringLiteral("s3cr'et"));
        const QString path = SecretStore::fallbackFilePath();
        QVERIFY(QFile::exists(path));
        // QFile also reports what the current user may do; those two bits are masked out, and
        // exactly the owner's read and write must remain.
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Nothing of it lands in the settings file.
        QSettings s;
        s.sync();
        QFile settingsFile(s.fileName());
        // The settings file may not exist if nothing was ever stored, and then there is nothing to
        // search.
        if (settingsFile.open(QIODevice::ReadOnly))
            QVERIFY(!settingsFile.readAll().contains("s3cr"));
        QVERIFY(SecretStore::remove(QStringLiteral("prefCloudToken")));
        QCOMPARE(SecretStore::read(QStringLiteral("prefCloudToken")), QString());
    }

    void legacySettingIsMovedAndEmptied()
    {
        QSettings s;
        s.setValue(QStringLiteral("prefDBLoginPassword"), QStringLiteral("old-pass"));
        s.sync();
        SecretStore::migrateFromSettings(s, QStringLiteral("prefDBLoginPassword"));
        QCOMPARE(SecretStore::read(QStringLiteral("prefDBLoginPassword")), QStringLiteral("old-pass"));
        // The key itself stays, with an empty value.
        QVERIFY(s.contains(QStringLiteral("prefDBLoginPassword")));
        QCOMPARE(s.value(QStringLiteral("prefDBLoginPassword")).toString(), QString());
        QFile settingsFile(s.fileName());
        QVERIFY(settingsFile.open(QIODevice::ReadOnly));
        // No sync() comes before this, so migrateFromSettings must have written the emptied value
        // to disk itself.
        QVERIFY(!settingsFile.readAll().contains("old-pass"));
    }

    // Migrating leaves an empty setting behind, so a second run meets this case and must not
    // overwrite the stored value with nothing.
    void emptyLegacyValueLeavesStoreAlone()
    {
        SecretStore::write(QStringLiteral("k"), QStringLiteral("kept"));
        QSettings s;
        s.setValue(QStringLiteral("k"), QString());
        SecretStore::migrateFromSettings(s, QStringLiteral("k"));
        QCOMPARE(SecretStore::read(QStringLiteral("k")), QStringLiteral("kept"));
    }
};

TESSALY_TEST_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
