#include "VCardContextImport.h"

#include "BWDBHelper.h"
#include "BWHelper.h"
#include "DbTransaction.h"
#include "Logging.h"
#include "ModelSql.h"

#include <QSqlError>
#include <QSqlQuery>

QStringList VCardContextImport::importText(const QString &text, const QString &parentUid, QString *error)
{
    return write(VCardReader::read(text), parentUid, error);
}

QStringList VCardContextImport::write(const QList<VCardContact> &cards, const QString &parentUid,
                                      QString *error)
{
    const auto failed = [error](const QString &reason) {
        qCWarning(lcModels) << "address cards not imported:" << reason;
        if (error)
            *error = reason;
        return QStringList();
    };
    if (error)
        error->clear();
    if (cards.isEmpty())
        return QStringList();
    const QSqlDatabase db = BWDBHelper::masterDatabase();
    DbTransaction transaction(db);
    if (!transaction.isActive())
        return failed(tr("The database is not open."));

    const QString table = QStringLiteral("tlcontexts");
    // The card's values are trimmed; one it did not give is an empty text.
    const QString statement = QStringLiteral(
        "insert into tlcontexts (uid, super_uid, subject, adr_acronym, adr_email, adr_phone, adr_company, "
        "location_street, location_city, location_zip, location_country) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariant parent = parentUid.isEmpty() ? ModelSql::nullText() : QVariant(parentUid);
    QStringList uids;
    QSqlQuery insert(db);
    for (const VCardContact &card : cards) {
        const QString uid = BWHelper::createNewUID();
        // Values are cut to the server's column widths, so that a long
        // postal code or company name is kept in part on both backends
        // instead of failing the whole drop on PostgreSQL.
        const auto text = [](const QString &value, int width) {
            return QVariant(ModelSql::nonNull(value.trimmed().left(width)));
        };
        const QString name = ModelSql::nonNull(card.name.trimmed().left(200));
        const QVariantList values = { uid,
                                      parent,
                                      name,
                                      name,
                                      text(card.email, 400),
                                      text(card.phone, 200),
                                      text(card.organisation, 100),
                                      text(card.street, 200),
                                      text(card.city, 200),
                                      text(card.postalCode, 10),
                                      text(card.country, 200) };
        if (!BWDBHelper::exec(insert, statement, values))
            return failed(tr("The contact \"%1\" could not be saved: %2").arg(name, insert.lastError().text()));
        if (!BWDBHelper::writeSyncLog(QStringLiteral("INSERT"), table, uid, db))
            return failed(tr("The change log could not be written: %1").arg(db.lastError().text()));
        uids << uid;
    }
    if (!transaction.commit())
        return failed(tr("The contacts could not be saved: %1").arg(db.lastError().text()));
    return uids;
}
