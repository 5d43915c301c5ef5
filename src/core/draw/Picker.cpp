#include "core/draw/Picker.h"

#include "core/support/RandomSource.h"

#include <QSet>
#include <algorithm>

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

QStringList Picker::pick(const QStringList& pool, const std::vector<int>& tickets, int count,
                         const std::function<void()>& keepAlive) {
    if (tickets.empty() || tickets.size() != size_t(pool.size()))
        return pick(pool, count, keepAlive);
    QStringList picks;
    if (pool.isEmpty() || count <= 0)
        return picks;
    if (m_cumulative.size() != tickets.size()) {
        // Once per pool: a pick is then a binary search in the running totals.
        m_cumulative.resize(tickets.size());
        qint64 total = 0;
        for (size_t i = 0; i < tickets.size(); ++i)
            m_cumulative[i] = total += std::max(tickets[i], 1);
    }
    const qint64 total = m_cumulative.back();
    QSet<QString> picked;
    // Drawing again when a picked text comes up keeps each pick in
    // proportion to the tickets of those not picked yet. Once the picked ones
    // hold most of the tickets that gets slow, and the pick is then made
    // directly among the others (the same odds).
    constexpr int kPatience = 64;
    for (int i = 0; i < count && i < pool.size(); ++i) {
        if (keepAlive)
            keepAlive();
        const QString* candidate = nullptr;
        for (int tries = 0; tries < kPatience; ++tries) {
            const qint64 at = qint64(RandomSource::below(quint64(total)));
            const auto it = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), at);
            const QString& c = pool[qsizetype(it - m_cumulative.begin())];
            if (!picked.contains(c)) {
                candidate = &c;
                break;
            }
        }
        if (!candidate) {
            qint64 left = 0;
            for (qsizetype k = 0; k < pool.size(); ++k)
                if (!picked.contains(pool[k]))
                    left += std::max(tickets[size_t(k)], 1);
            if (left == 0)
                break; // every distinct text is picked
            qint64 at = qint64(RandomSource::below(quint64(left)));
            for (qsizetype k = 0; k < pool.size() && !candidate; ++k) {
                if (picked.contains(pool[k]))
                    continue;
                at -= std::max(tickets[size_t(k)], 1);
                if (at < 0)
                    candidate = &pool[k];
            }
        }
        picked.insert(*candidate);
        picks << *candidate;
    }
    return picks;
}
