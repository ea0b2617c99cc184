#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <type_traits>

// One shared value per distinct key of each column: for columns whose few
// values repeat down a long list. Lookups take the reader's bytes in
// place; a key that is kept gets a copy of its own.
template<typename Key, typename Shared>
class TextPool
{
public:
    explicit TextPool(int columns) : m_pools(columns) {}

    template<typename Make>
    Shared value(int column, const Key &key, Make &&make)
    {
        QHash<Key, Shared> &pool = m_pools[column];
        auto it = pool.constFind(key);
        if (it == pool.constEnd())
            it = pool.insert(ownedKey(key), make());
        return it.value();
    }

private:
    static Key ownedKey(const Key &key)
    {
        if constexpr (std::is_same_v<Key, QByteArray>)
            return QByteArray(key.constData(), key.size());
        else
            return key;
    }
    QList<QHash<Key, Shared>> m_pools;
};
