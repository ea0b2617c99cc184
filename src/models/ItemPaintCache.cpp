#include "ItemPaintCache.h"

#include "Logging.h"
#include "ShownText.h"
#include "SqlTextReader.h"
#include "UidChunks.h"

#include <algorithm>

static_assert(ItemPaintCache::kBlockSize <= UidChunks::kChunkSize, "a block is read with one statement");

QString ItemPaintCache::tokenStatement(const QString &itemCondition)
{
    // The type test is written over coalesce so that SQLite looks the links
    // up by item, not by type (which reads most of the table). The order is
    // spelled out so that PostgreSQL sorts like SQLite (null types last,
    // null subjects first); the context uid settles ties, so a block read
    // together orders each item's tokens as one read alone.
    // A token shows its subject on one line: a received subject of
    // megabytes is read, and sorted by, as much as a line shows of it.
    const QString shown = QStringLiteral("substr(cs.subject, 1, %1)").arg(ShownText::kLineChars);
    return QStringLiteral("select ic.itemuid, cs.uid, ic.type, %1 from tlcontexts cs, tlitemcontext ic "
                          "where cs.uid = ic.contextuid and coalesce(ic.type, '') in ('', 'R', 'A', 'C', 'I') and ")
               .arg(shown)
        + itemCondition + QStringLiteral(" order by ic.type desc nulls last, %1 nulls first, cs.uid").arg(shown);
}

QStringList ItemPaintCache::tokenFromRow(const QList<QString> &texts)
{
    // A null type reads as an empty one.
    return { texts.at(1), texts.at(2).isNull() ? QString::fromLatin1("") : texts.at(2), texts.at(3) };
}

void ItemPaintCache::reset()
{
    m_hasRows = false;
    // The views first, then the text they look at.
    m_positions.clear();
    m_uidText.clear();
    m_uidStarts.clear();
    m_entries.clear();
    m_listNames.clear();
}

void ItemPaintCache::beginRows()
{
    reset();
    m_uidStarts << 0;
}

void ItemPaintCache::addRow(QStringView uid)
{
    if (uid.isEmpty())
        return;
    m_uidText += uid;
    m_uidStarts << m_uidText.size();
}

void ItemPaintCache::endRows()
{
    // The views are taken once the text no longer grows. A uid listed
    // twice has the position of its first row (the last one put in).
    m_hasRows = true;
    m_positions.reserve(m_uidStarts.size() - 1);
    for (qsizetype i = m_uidStarts.size() - 2; i >= 0; --i)
        m_positions.insert(uidAt(i), int(i));
}

QStringView ItemPaintCache::uidAt(qsizetype position) const
{
    const qsizetype start = m_uidStarts.at(position);
    return QStringView(m_uidText).mid(start, m_uidStarts.at(position + 1) - start);
}

bool ItemPaintCache::lookup(const QSqlDatabase &db, const QString &uid, QList<QStringList> *tokens, int *attachments)
{
    auto entry = m_entries.constFind(uid);
    if (entry == m_entries.constEnd()) {
        const int position = m_positions.value(uid, -1);
        if (position < 0)
            return false;
        // The rows of the block not read yet (all of them, or the ones
        // dropped); a repeat of an earlier uid is not read again.
        const int first = position - position % kBlockSize;
        const qsizetype last = std::min<qsizetype>(first + kBlockSize, m_uidStarts.size() - 1);
        QStringList missing;
        for (qsizetype i = first; i < last; ++i) {
            const QStringView row = uidAt(i);
            if (m_positions.value(row) == i && !m_entries.contains(row.toString()))
                missing << row.toString();
        }
        if (!read(db, missing))
            return false;
        entry = m_entries.constFind(uid);
    }
    *tokens = entry->tokens;
    *attachments = entry->attachments;
    return true;
}

bool ItemPaintCache::read(const QSqlDatabase &db, const QStringList &uids)
{
    QHash<QString, Entry> read;
    read.reserve(uids.size());
    for (const QString &uid : uids)
        read.insert(uid, Entry());
    const bool ok =
        UidChunks::forEachRow(db, tokenStatement(QStringLiteral("ic.itemuid in (%1)")), uids, kSharedTokenColumns,
                              [&read](const QList<QString> &texts) {
                                  read[texts.at(0)].tokens.append(tokenFromRow(texts));
                              })
        && UidChunks::forEachRow(db,
                                 QStringLiteral("select itemuid, count(*) from tlattachments where itemuid in (%1) "
                                                "group by itemuid"),
                                 uids, 0,
                                 [&read](const QList<QString> &texts) {
                                     read[texts.at(0)].attachments = texts.at(1).toInt();
                                 });
    if (!ok) {
        qCWarning(lcModels) << "row tokens and attachment counts not read for" << uids.size() << "rows";
        return false;
    }
    m_entries.insert(read);
    return true;
}

void ItemPaintCache::forget(const QString &uid)
{
    m_entries.remove(uid);
}

bool ItemPaintCache::listName(const QString &listUID, QString *name) const
{
    const auto kept = m_listNames.constFind(listUID);
    if (kept == m_listNames.constEnd())
        return false;
    *name = kept.value();
    return true;
}

void ItemPaintCache::keepListName(const QString &listUID, const QString &name)
{
    m_listNames.insert(listUID, name);
}
