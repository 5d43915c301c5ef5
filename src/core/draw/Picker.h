#pragma once

#include <QStringList>
#include <functional>
#include <vector>

// Picks a round's winners from the candidate pool: distinct texts, each
// at random from the program's random source.
class Picker {
public:
    // Resets what the picker learnt about the pool (call when a new pool is loaded).
    void reset() {
        m_distinct = -1;
        m_cumulative.clear();
    }
    // Up to `count` distinct texts of `pool`, each uniformly at random. Fewer
    // when the pool holds fewer distinct texts (a pool changed outside the
    // program may repeat a text).
    QStringList pick(const QStringList& pool, int count,
                     const std::function<void()>& keepAlive = {});
    // The same where candidate i holds `tickets[i]` tickets: in every pick a
    // candidate is as many times as likely as one with a single ticket, and
    // still picked at most once. Empty `tickets` (every count 1) picks exactly
    // as the uniform pick above.
    QStringList pick(const QStringList& pool, const std::vector<int>& tickets, int count,
                     const std::function<void()>& keepAlive = {});
    // The number of distinct texts in the pool, once it had to be counted; -1 before.
    int distinctCount() const { return m_distinct; }

private:
    int m_distinct = -1;
    // Running ticket totals of the pool last picked from with tickets.
    std::vector<qint64> m_cumulative;
};
