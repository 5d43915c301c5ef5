#pragma once

#include <QStringList>
#include <functional>

// Picks a round's winners from the candidate pool: distinct texts, each
// uniformly at random from the program's random source.
class Picker {
public:
    // Resets what the picker learnt about the pool (call when a new pool is loaded).
    void reset() { m_distinct = -1; }
    // Up to `count` distinct texts of `pool`. Fewer when the pool holds fewer
    // distinct texts (a pool changed outside the program may repeat a text).
    QStringList pick(const QStringList& pool, int count,
                     const std::function<void()>& keepAlive = {});
    // The number of distinct texts in the pool, once it had to be counted; -1 before.
    int distinctCount() const { return m_distinct; }

private:
    int m_distinct = -1;
};
