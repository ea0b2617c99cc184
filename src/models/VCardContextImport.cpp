/*
 * Writes address cards as rows of tlcontexts. importText parses the text and hands the cards to
 * write, which opens one transaction, fits each value to its column's width, inserts the row and
 * logs it, card by card, and commits after the last one. A step that fails returns early through
 * one lambda that builds the error result, leaving the transaction uncommitted.
 */
#include "VCardContextImport.h"

#include "BWDBHelper.h"
#include "BWHelper.h"
#include "ColumnText.h"
#include "DbTransaction.h"
#include "Logging.h"
#include "ModelSql.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Ties a tlcontexts column, whose width limits the value, to the label shown when the value is cut
// and to the card member it comes from.
struct CardValue
{
    const char *column;
    const char *label;
    QString VCardContact::*field;
};

// In the order of the statement's columns after subject and adr_acronym.
const CardValue kValues[] = {
    { "adr_email", QT_TRANSLATE_NOOP("VCardContextImport", "e-mail"), &VCardContact::email },
    { "adr_phone", QT_TRANSLATE_NOOP("VCardContextImport", "telephone"), &VCardContact::phone },
    { "adr_company", QT_TRANSLATE_NOOP("VCardContextImport", "company"), &VCardContact::organisation },
    { "location_street", QT_TRANSLATE_NOOP("VCardContextImport", "street"), &VCardContact::street },
    { "location_city", QT_TRANSLATE_NOOP("VCardContextImport", "city"), &VCardContact::city },
    { "location_zip", QT_TRANSLATE_NOOP("VCardContextImport", "postal code"), &VCardContact::postalCode },
    { "location_country", QT_TRANSLATE_NOOP("VCardContextImport", "country"), &VCardContact::country },
};

} // namespace

VCardContextImport::Result VCardContextImport::importText(const QString &text, const QString &parentUid)
{
    return write(VCardReader::read(text), parentUid);
}

VCardContextImport::Result VCardContextImport::write(const QList<VCardContact> &cards, const QString &parentUid)
{
    Result result;
    // Resets the whole result first, so that uids and shortened lines gathered from earlier cards
    // do not outlast the failed transaction.
    const auto failed = [&result](const QString &reason) {
        qCWarning(lcModels) << "address cards not imported:" << reason;
        result = Result();
        result.error = reason;
        return result;
    };
    // Having no cards is not a failure: the result comes back with no uids and no error, and no
    // transaction is opened.
    if (cards.isEmpty())
        return result;
    const QSqlDatabase db = BWDBHelper::masterDatabase();
    DbTransaction transaction(db);
    if (!transaction.isActive())
        return failed(tr("The database is not open."));

    const QString table = QStringLiteral("tlcontexts");
    // The card's values are trimmed; one it did not give is an empty text.
    const QString statement = QStringLiteral(
        "insert into tlcontexts (uid, super_uid, subject, adr_acronym, adr_email, adr_phone, adr_company, "
        "location_street, location_city, location_zip, location_country, comment) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariant parent = parentUid.isEmpty() ? ModelSql::nullText() : QVariant(parentUid);
    const int subjectWidth = ColumnText::width("tlcontexts", "subject");
    const int acronymWidth = ColumnText::width("tlcontexts", "adr_acronym");
    QSqlQuery insert(db);
    for (const VCardContact &card : cards) {
        const QString uid = BWHelper::createNewUID();
        // A value longer than its column is cut there on both backends (the
        // server would refuse it) and kept whole in the note.
        QStringList cut;
        QStringList note;
        // Returns the value to bind and, when it had to be cut, records its label in cut for the
        // result and its full text in note for the comment column.
        const auto fit = [&cut, &note](const QString &value, int width, const char *label) {
            bool shortened = false;
            const QString fitted = ColumnText::fitted(value, width, &shortened);
            if (shortened) {
                cut << tr(label);
                note << tr("%1: %2").arg(tr(label), value);
            }
            return QVariant(ModelSql::nonNull(fitted));
        };
        const QString name = card.name.trimmed();
        const QVariant subject = fit(name, subjectWidth, QT_TRANSLATE_NOOP("VCardContextImport", "name"));
        // The short name is the name again: it is whole in the subject.
        const QVariant acronym = ModelSql::nonNull(ColumnText::fitted(name, acronymWidth));
        QVariantList values = { uid, parent, subject, acronym };
        // The four values above, these seven and the note make up the twelve that the statement
        // binds by position, so a new entry in kValues needs its own column and placeholder there,
        // in the same place.
        for (const CardValue &value : kValues)
            values << fit((card.*value.field).trimmed(), ColumnText::width("tlcontexts", value.column), value.label);
        values << (note.isEmpty() ? ModelSql::nullText() : QVariant(note.join(QLatin1Char('\n'))));
        if (!BWDBHelper::exec(insert, statement, values))
            return failed(tr("The contact \"%1\" could not be saved: %2").arg(name, insert.lastError().text()));
        // The log row goes through the same connection before the commit, so a context is not kept
        // without its log entry.
        if (!BWDBHelper::writeSyncLog(QStringLiteral("INSERT"), table, uid, db))
            return failed(tr("The change log could not be written: %1").arg(db.lastError().text()));
        result.uids << uid;
        if (!cut.isEmpty()) {
            bool longName = false;
            // Only the name shown in the message is limited here, to a width of 60 with an
            // ellipsis after it; the row itself is already inserted.
            QString shown = ColumnText::fitted(name, 60, &longName);
            if (longName)
                shown += QChar(0x2026);
            if (name.isEmpty())
                shown = tr("A card without a name");
            result.shortened << tr("%1: %2").arg(shown, cut.join(QStringLiteral(", ")));
        }
    }
    // Until this succeeds nothing counts as imported, even though every insert went through.
    if (!transaction.commit())
        return failed(tr("The contacts could not be saved: %1").arg(db.lastError().text()));
    return result;
}
