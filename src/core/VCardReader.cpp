/*
 * Turns address card text into contacts in stages: folded lines are joined, each line is split
 * into name, parameters and raw value, and apply() copies the properties of interest into the
 * current card. Values stay escaped until they are stored, because structured ones must first be
 * cut at their unescaped semicolons. A card from which nothing was kept is dropped.
 */
#include "VCardReader.h"

#include <QMimeData>
#include <QRegularExpression>

namespace {

struct ContentLine
{
    QString name;       // upper case, group removed
    QStringList params;
    QString value;      // raw, still escaped
};

bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QString unquoted(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

// name[;param...]:value — the colon that ends the parameters is the first
// one outside double quotes (a quoted parameter may hold colons).
bool parseLine(const QString &line, ContentLine *out)
{
    // For item1.TEL;TYPE="a:b";PREF=1:123 the quoted colon is passed over, leaving the name TEL,
    // the parameters TYPE="a:b" and PREF=1, and the value 123. Semicolons in the value are not
    // collected, since the scan stops at the colon.
    bool quoted = false;
    qsizetype colon = -1;
    QList<qsizetype> semicolons;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char(';')) {
            semicolons.append(i);
        } else if (!quoted && c == QLatin1Char(':')) {
            colon = i;
            break;
        }
    }
    if (colon < 0)
        return false;
    qsizetype from = 0;
    QStringList parts;
    for (qsizetype at : semicolons) {
        parts.append(line.mid(from, at - from));
        from = at + 1;
    }
    parts.append(line.mid(from, colon - from));
    QString name = parts.takeFirst().trimmed();
    // Without a group lastIndexOf() gives -1, so the cut starts at 0 and keeps the whole name.
    name = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    out->name = name.toUpper();
    out->params = parts;
    out->value = line.mid(colon + 1);
    return true;
}

// "pref" as a bare parameter (2.1), inside a TYPE list (3.0), or PREF=n (4.0).
bool isPreferred(const QStringList &params)
{
    for (const QString &param : params) {
        const qsizetype eq = param.indexOf(QLatin1Char('='));
        if (eq < 0) {
            if (same(param.trimmed(), "pref"))
                return true;
            continue;
        }
        const QString key = param.left(eq).trimmed();
        // The number is not looked at: PREF=1 and PREF=50 both count as preferred.
        if (same(key, "PREF"))
            return true;
        if (!same(key, "TYPE"))
            continue;
        // Quotes may enclose the whole list, as in TYPE="work,pref", or a single entry, as in
        // TYPE=work,"pref"; hence the unquoting before and after the split.
        const QStringList types = unquoted(param.mid(eq + 1)).split(QLatin1Char(','));
        for (const QString &type : types) {
            if (same(unquoted(type), "pref"))
                return true;
        }
    }
    return false;
}

// Copies one property into the card and ignores names it does not know. A repeated property
// overwrites the earlier value, so the last preferred e-mail, telephone or address wins.
void apply(const ContentLine &line, VCardContact *card)
{
    if (line.name == QLatin1String("FN")) {
        card->name = VCardReader::unescape(line.value);
    } else if (line.name == QLatin1String("EMAIL")) {
        if (isPreferred(line.params))
            card->email = VCardReader::unescape(line.value);
    } else if (line.name == QLatin1String("TEL")) {
        if (isPreferred(line.params))
            card->phone = VCardReader::unescape(line.value);
    } else if (line.name == QLatin1String("ORG")) {
        // "Acme;Sales" gives "Acme", while an escaped semicolon stays part of the company name.
        card->organisation = VCardReader::components(line.value).value(0);
    } else if (line.name == QLatin1String("ADR")) {
        if (!isPreferred(line.params))
            return;
        // Post-office box, extended address, street, locality, region,
        // postal code, country; missing ones are empty.
        const QStringList parts = VCardReader::components(line.value);
        // For ";;Main Street 1;Town;;1234;Country" these indexes pick the street, town, code and
        // country; the region at index 4 is left out. value() gives an empty text past the end of
        // a short list.
        card->street = parts.value(2);
        card->city = parts.value(3);
        card->postalCode = parts.value(5);
        card->country = parts.value(6);
    }
}

} // namespace

bool VCardContact::isEmpty() const
{
    return name.isEmpty() && email.isEmpty() && phone.isEmpty() && organisation.isEmpty() && street.isEmpty()
        && city.isEmpty() && postalCode.isEmpty() && country.isEmpty();
}

bool VCardReader::isVCardText(const QString &text)
{
    // Nothing is trimmed, so text with a blank line before the card does not pass.
    return text.size() > 22 && text.startsWith(QLatin1String("BEGIN:VCARD"), Qt::CaseSensitive);
}

bool VCardReader::isVCardDrop(const QMimeData *data)
{
    return data && data->hasFormat(QStringLiteral("text/plain")) && isVCardText(data->text());
}

QStringList VCardReader::unfoldedLines(const QString &text)
{
    // "\r\n" stands first so that it counts as one break. Taken as two, it would leave an empty
    // line in between, and a folded continuation would be joined to that instead of to its
    // property.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines;
    for (const QString &line : text.split(lineBreak)) {
        // A line that begins with a blank or a tab continues the one before.
        if (!lines.isEmpty() && (line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'))))
            lines.last() += line.mid(1);
        else
            lines.append(line);
    }
    return lines;
}

QString VCardReader::unescape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(i + 1);
        if (next == QLatin1Char('n') || next == QLatin1Char('N'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char(',') || next == QLatin1Char(';') || next == QLatin1Char(':')
                 || next == QLatin1Char('\\'))
            out += next;
        else {
            out += c;
            out += next;
        }
        // Skips the character just handled, so an escaped backslash followed by "n" gives a
        // backslash and "n", not a line break.
        ++i;
    }
    return out;
}

QStringList VCardReader::components(const QString &value)
{
    QStringList out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\\')) {
            // Steps over the escaped character, so "a\;b;c" is cut only at the second semicolon
            // and gives "a;b" and "c". Unescaping before the cut would make the two semicolons
            // look alike.
            ++i;
        } else if (value.at(i) == QLatin1Char(';')) {
            out.append(unescape(value.mid(from, i - from)));
            from = i + 1;
        }
    }
    // The rest after the last semicolon is always added, so even an empty value gives one
    // component.
    out.append(unescape(value.mid(from)));
    return out;
}

QList<VCardContact> VCardReader::read(const QString &text)
{
    QList<VCardContact> cards;
    VCardContact card;
    // Lines outside BEGIN:VCARD … END:VCARD belong to no card; a card cut
    // off before its end line still counts.
    bool inCard = false;
    // Stores the open card if it holds anything and clears the state for the next one. Outside a
    // card it adds nothing, which makes a stray END harmless.
    const auto finish = [&cards, &card, &inCard] {
        if (inCard && !card.isEmpty())
            cards.append(card);
        card = VCardContact();
        inCard = false;
    };
    for (const QString &raw : unfoldedLines(text)) {
        ContentLine line;
        if (!parseLine(raw, &line))
            continue;
        const bool cardWord = same(line.value.trimmed(), "VCARD");
        if (line.name == QLatin1String("BEGIN") && cardWord) {
            // A BEGIN inside an open card closes that card first. inCard is set afterwards because
            // finish() clears it.
            finish();
            inCard = true;
            continue;
        }
        if (line.name == QLatin1String("END") && cardWord) {
            finish();
            continue;
        }
        if (inCard)
            apply(line, &card);
    }
    finish();
    return cards;
}
