#include "core/draw/Picker.h"

#include "core/support/RandomSource.h"

#include <QSet>

QStringList Picker::pick(const QStringList& pool, int count,
                         const std::function<void()>& keepAlive) {
    QStringList picks;
    if (pool.isEmpty() || count <= 0)
        return picks;
    if (pool.size() < count)
        count = int(pool.size());
    if (m_distinct >= 0 && m_distinct < count)
        count = m_distinct;
    QSet<QString> picked;
    qint64 draws = 0;
    const qint64 patience = 50 * qint64(pool.size()) + 1000;
    for (int i = 0; i < count; ++i) {
        if (keepAlive)
            keepAlive();
        const QString* candidate;
        do {
            candidate = &pool[RandomSource::index(int(pool.size()))];
            if (++draws > patience && m_distinct < 0) {
                // Counted only when picking stalls: never pick more texts than
                // the pool has distinct ones.
                m_distinct = int(QSet<QString>(pool.begin(), pool.end()).size());
                if (m_distinct < count)
                    count = m_distinct;
            }
        } while (picked.contains(*candidate) && i < count);
        if (i >= count)
            break;
        picked.insert(*candidate);
        picks << *candidate;
    }
    return picks;
}
