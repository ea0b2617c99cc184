/*
 * Checks two record classes made of QObjects: UndoRedoObject, which holds one change with its old
 * and new value, and DataObject, which describes an attachment through Qt properties. The
 * attachment tests go mostly through property names and change signals, because that is how the
 * preview reads the object. They pin the names, their order, when a setter signals, and how
 * urlAllowsPreview is computed from the url.
 */
#include "DataObject.h"
#include "TestMain.h"
#include "UndoRedoObject.h"

#include <QMetaProperty>
#include <QSignalSpy>

class TestRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void undoRecordKeepsItsFields()
    {
        QObject view;
        // Not deleted here: the view is its parent and destroys it when the test ends.
        auto *record = new UndoRedoObject(UndoRedoObject::Completion, QStringLiteral("item-1"),
                                          QStringLiteral("completed_dt"), QString(),
                                          QStringLiteral("2011-12-05 13:30:00 +0000"), &view);
        QCOMPARE(record->parent(), &view);
        // Plain numbers instead of the enum names here and below, so that reordering the enum
        // makes the test fail.
        QCOMPARE(record->type(), 4);
        QCOMPARE(record->uid(), QStringLiteral("item-1"));
        QCOMPARE(record->fieldName(), QStringLiteral("completed_dt"));
        // Undo restores the old value; an empty one means "open again".
        QVERIFY(record->oldValue().toString().isEmpty());
        QCOMPARE(record->newValue().toString(), QStringLiteral("2011-12-05 13:30:00 +0000"));

        UndoRedoObject move(UndoRedoObject::MovedToProject, QStringLiteral("item-2"),
                            QStringLiteral("tlprojects_uid"), QStringLiteral("p-old"),
                            QStringLiteral("p-new"));
        QCOMPARE(move.type(), 1);
        QCOMPARE(move.oldValue().toString(), QStringLiteral("p-old"));
        move.setNewValue(QStringLiteral("p-other"));
        QCOMPARE(move.newValue().toString(), QStringLiteral("p-other"));
        QCOMPARE(int(UndoRedoObject::Deleted), 2);
    }

    void attachmentPropertiesInOrder()
    {
        const QStringList expected = { "name", "url", "urlAllowsPreview", "iconpath", "uid",
                                       "att_type", "color" };
        const QMetaObject &meta = DataObject::staticMetaObject;
        QStringList names;
        // Starting at propertyOffset() skips what QObject itself declares, such as objectName.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty p = meta.property(i);
            QVERIFY(p.isReadable() && p.isWritable() && p.hasNotifySignal());
            // The notify signal has to be the property's name plus "Changed";
            // settersSignalOnlyChanges builds its signatures from that rule.
            QCOMPARE(p.notifySignal().name(), QByteArray(p.name()) + "Changed");
            names << QString::fromLatin1(p.name());
        }
        QCOMPARE(names, expected);
    }

    void attachmentReadsWhatItWasBuiltWith()
    {
        DataObject a(QStringLiteral("Plan"), QStringLiteral("/tmp/plan.png"),
                     QStringLiteral(":/icons2/image.png"), QStringLiteral("att-1"),
                     QStringLiteral("2"));
        // As the preview reads it: by property name.
        QCOMPARE(a.property("name").toString(), QStringLiteral("Plan"));
        QCOMPARE(a.property("url").toString(), QStringLiteral("/tmp/plan.png"));
        // Computed from the ending .png and not passed in. The equal "2" of att_type below is the
        // constructor's last argument.
        QCOMPARE(a.property("urlAllowsPreview").toString(), QStringLiteral("2"));
        QCOMPARE(a.property("iconpath").toString(), QStringLiteral(":/icons2/image.png"));
        QCOMPARE(a.property("uid").toString(), QStringLiteral("att-1"));
        QCOMPARE(a.property("att_type").toString(), QStringLiteral("2"));
        // The constructor takes no color, so it starts empty.
        QCOMPARE(a.property("color").toString(), QString());
        QVERIFY(DataObject().name().isEmpty());
    }

    void settersSignalOnlyChanges()
    {
        DataObject a(QStringLiteral("Plan"), QString(), QString(), QString(), QString());
        // The url and urlAllowsPreview are left out because they follow rules of their own, tested
        // in settingUrlSignalsUrlAlone.
        const char *const names[] = { "name", "iconpath", "uid", "att_type", "color" };
        for (const char *name : names) {
            // The leading "2" is what Qt's SIGNAL() macro puts before a signature; writing it by
            // hand lets the name come from the loop.
            QSignalSpy spy(&a, QByteArray("2") + name + "Changed()");
            QVERIFY(spy.isValid());
            a.setProperty(name, QStringLiteral("new %1").arg(QLatin1String(name)));
            // The same value a second time must stay silent, so the spy counts one signal for two
            // calls.
            a.setProperty(name, QStringLiteral("new %1").arg(QLatin1String(name)));
            QCOMPARE(spy.count(), 1);
            QCOMPARE(a.property(name).toString(), QStringLiteral("new %1").arg(QLatin1String(name)));
        }
        QSignalSpy nameSpy(&a, &DataObject::nameChanged);
        // The loop has already set this very name, so the typed setter has nothing to announce.
        a.setName(QStringLiteral("new name"));
        QCOMPARE(nameSpy.count(), 0);
    }

    // A new url can change urlAllowsPreview, here from "0" to "1", without its own signal. Whoever
    // shows the computed value has to read it again on urlChanged.
    void settingUrlSignalsUrlAlone()
    {
        DataObject a(QString(), QStringLiteral("notes.txt"), QString(), QString(), QString());
        QSignalSpy url(&a, &DataObject::urlChanged);
        QSignalSpy preview(&a, &DataObject::urlAllowsPreviewChanged);
        QCOMPARE(a.urlAllowsPreview(), QStringLiteral("0"));
        a.setUrl(QStringLiteral("https://example.org"));
        QCOMPARE(a.urlAllowsPreview(), QStringLiteral("1"));
        QCOMPARE(url.count(), 1);
        QCOMPARE(preview.count(), 0);
        // The computed value cannot be set, only announced.
        a.setUrlAllowsPreview(QStringLiteral("2"));
        QCOMPARE(preview.count(), 1);
        QCOMPARE(a.urlAllowsPreview(), QStringLiteral("1"));
    }

    void urlAllowsPreview_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("preview");
        QTest::newRow("http") << "http://example.org/page" << "1";
        QTest::newRow("https") << "https://example.org/a.png" << "1";
        QTest::newRow("capital scheme") << "HTTP://example.org/page" << "0";
        // In capitals the beginning does not match, which lets the image ending decide.
        QTest::newRow("capital scheme, image ending") << "HTTP://example.org/a.jpg" << "2";
        QTest::newRow("ftp") << "ftp://example.org/file" << "0";
        // The four letters are enough; no "://" is asked for.
        QTest::newRow("http alone") << "http" << "1";
        QTest::newRow("png") << "C:/Users/me/plan.png" << "2";
        QTest::newRow("jpg") << "/home/me/photo.jpg" << "2";
        QTest::newRow("jpeg") << "/home/me/photo.jpeg" << "2";
        QTest::newRow("gif") << "/home/me/anim.gif" << "2";
        QTest::newRow("PNG") << "/home/me/plan.PNG" << "0";
        QTest::newRow("no dot") << "/home/me/README" << "0";
        // The dot belongs to the suffix, so the bare letters are no image while ".png" is.
        QTest::newRow("3 characters") << "png" << "0";
        QTest::newRow("4 characters") << ".png" << "2";
        QTest::newRow("empty") << "" << "0";
        QTest::newRow("pdf") << "/home/me/report.pdf" << "0";
    }
    void urlAllowsPreview()
    {
        QFETCH(QString, url);
        QFETCH(QString, preview);
        DataObject a(QString(), url, QString(), QString(), QString());
        QCOMPARE(a.urlAllowsPreview(), preview);
    }
};

TESSALY_TEST_MAIN(TestRecords)
#include "tst_records.moc"
