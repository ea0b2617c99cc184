#include "VCardContextImport.h"

#include "BWDBHelper.h"
#include "BWHelper.h"
#include "DbTransaction.h"
#include "Logging.h"
#include "ModelSql.h"

#include <QSqlQuery>

namespace {

// The card's lines with folded continuations joined (a line that starts
// with a blank or a tab goes on the one before it).
QStringList unfoldedLines(const QString &text)
{
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString &line : normalised.split(QLatin1Char('\n'))) {
        if (!lines.isEmpty() && !line.isEmpty() && (line.at(0) == QLatin1Char(' ') || line.at(0) == QLatin1Char('\t')))
            lines.last() += line.mid(1);
        else
            lines << line;
    }
    return lines;
}

// Cuts at every separator outside double quotes; empty pieces stay.
QStringList splitOutsideQuotes(const QString &text, QChar separator)
{
    QStringList out;
    QString piece;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == separator && !quoted) {
            out << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    out << piece;
    return out;
}

// Cuts a value into its components at every ";" not escaped by a
// backslash, and unescapes each component.
QStringList components(const QString &value)
{
    QStringList out;
    QString piece;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            if (next == QLatin1Char('n') || next == QLatin1Char('N'))
                piece += QLatin1Char('\n');
            else
                piece += next; // "\\", "\,", "\;" and anything else stand for themselves
        } else if (c == QLatin1Char(';')) {
            out << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    out << piece;
    return out;
}

QString unquoted(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

bool isPreferred(const QStringList &parameters)
{
    for (const QString &parameter : parameters) {
        const int equals = parameter.indexOf(QLatin1Char('='));
        if (equals < 0) {
            // vCard 2.1 names its types bare.
            if (parameter.trimmed().compare(QLatin1String("pref"), Qt::CaseInsensitive) == 0)
                return true;
            continue;
        }
        const QString key = parameter.left(equals).trimmed();
        if (key.compare(QLatin1String("PREF"), Qt::CaseInsensitive) == 0)
            return true;
        if (key.compare(QLatin1String("TYPE"), Qt::CaseInsensitive) != 0)
            continue;
        // TYPE=work,pref and TYPE="work,pref" alike.
        for (const QString &type : unquoted(parameter.mid(equals + 1).trimmed()).split(QLatin1Char(','))) {
            if (type.trimmed().compare(QLatin1String("pref"), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QString part(const QStringList &parts, int at)
{
    return at < parts.size() ? parts.at(at) : QString();
}

// Reads one content line into the card.
void readLine(const QString &line, VCardContact *card)
{
    const int colon = splitOutsideQuotes(line, QLatin1Char(':')).first().size();
    if (colon >= line.size())
        return; // no value
    const QString value = line.mid(colon + 1);
    QStringList parameters = splitOutsideQuotes(line.left(colon), QLatin1Char(';'));
    QString name = parameters.takeFirst().trimmed();
    // "item1.ADR": the group names no property.
    name = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1).toUpper();

    if (name == QLatin1String("FN")) {
        card->name = components(value).join(QLatin1Char(';'));
    } else if (name == QLatin1String("ORG")) {
        card->organisation = components(value).first();
    } else if (name == QLatin1String("EMAIL") && isPreferred(parameters)) {
        card->email = components(value).join(QLatin1Char(';'));
    } else if (name == QLatin1String("TEL") && isPreferred(parameters)) {
        card->phone = components(value).join(QLatin1Char(';'));
    } else if (name == QLatin1String("ADR") && isPreferred(parameters)) {
        // Post-office box, extended address, street, locality, region,
        // postal code, country.
        const QStringList parts = components(value);
        card->street = part(parts, 2);
        card->city = part(parts, 3);
        card->postalCode = part(parts, 5);
        card->country = part(parts, 6);
    }
}

// The widths of the text columns written, as the server's schema has them.
struct Column
{
    const char *name;
    int width;
};
constexpr Column kColumns[] = { { "subject", 255 },         { "adr_acronym", 200 },   { "adr_email", 400 },
                                { "adr_phone", 200 },       { "adr_company", 100 },   { "location_street", 200 },
                                { "location_city", 200 },   { "location_zip", 10 },   { "location_country", 200 } };

QVariantList columnValues(const VCardContact &card)
{
    const QStringList texts = { card.name,   card.name,   card.email,      card.phone,  card.organisation,
                                card.street, card.city,   card.postalCode, card.country };
    QVariantList values;
    for (int i = 0; i < texts.size(); ++i) {
        // A value longer than its column would fail the whole drop on
        // PostgreSQL; both backends keep the same beginning.
        values << ModelSql::nonNull(texts.at(i).trimmed().left(kColumns[i].width));
    }
    return values;
}

QString insertStatement()
{
    QStringList names;
    for (const Column &column : kColumns)
        names << QLatin1String(column.name);
    return QStringLiteral("insert into tlcontexts (uid, super_uid, %1) values (?, ?%2)")
        .arg(names.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(int(names.size())));
}

} // namespace

bool VCardContact::isEmpty() const
{
    return name.isEmpty() && email.isEmpty() && phone.isEmpty() && organisation.isEmpty() && street.isEmpty()
        && city.isEmpty() && postalCode.isEmpty() && country.isEmpty();
}

QList<VCardContact> VCardContextImport::readCards(const QString &text)
{
    QList<VCardContact> cards;
    VCardContact card;
    bool inCard = false;
    for (const QString &line : unfoldedLines(text)) {
        const QString trimmed = line.trimmed();
        if (trimmed.compare(QLatin1String("BEGIN:VCARD"), Qt::CaseInsensitive) == 0) {
            card = VCardContact();
            inCard = true;
        } else if (trimmed.compare(QLatin1String("END:VCARD"), Qt::CaseInsensitive) == 0) {
            if (inCard && !card.isEmpty())
                cards << card;
            inCard = false;
        } else if (inCard) {
            readLine(line, &card);
        }
    }
    // A card cut off before its end line still counts.
    if (inCard && !card.isEmpty())
        cards << card;
    return cards;
}

QStringList VCardContextImport::createContexts(const QSqlDatabase &db, const QString &text,
                                               const QString &parentContextUID)
{
    const QList<VCardContact> cards = readCards(text);
    if (cards.isEmpty()) {
        qCDebug(lcModels) << "The dropped text holds no card with a value";
        return {};
    }
    DbTransaction transaction(db);
    if (!transaction.isActive())
        return {};
    const QString statement = insertStatement();
    const QVariant parent = parentContextUID.isEmpty() ? ModelSql::nullText() : QVariant(parentContextUID);
    QStringList uids;
    for (const VCardContact &card : cards) {
        const QString uid = BWHelper::createNewUID();
        QSqlQuery q(db);
        if (!BWDBHelper::exec(q, statement, QVariantList { uid, parent } + columnValues(card))
            || !BWDBHelper::writeSyncLog(QStringLiteral("INSERT"), QStringLiteral("tlcontexts"), uid, db))
            return {};
        uids << uid;
    }
    if (!transaction.commit())
        return {};
    qCDebug(lcModels) << "Made" << uids.size() << "contexts from dropped cards";
    return uids;
}
