#include "ui/draw/PickSettle.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTimer>
#include <numeric>

namespace {

bool g_enabled = true;

// Tries this many random texts of the pool for a rolling place before that
// place shows its winner (a pool hardly larger than the round).
constexpr int kTries = 16;

} // namespace

PickSettle::PickSettle(ShowFrame show, QObject* parent)
    : QObject(parent), m_show(std::move(show)), m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &PickSettle::next);
}

const QList<int>& PickSettle::intervals() {
    // 910 ms in all: quick at first, as the rolling was, then slower.
    static const QList<int> steps{50, 70, 90, 120, 150, 190, 240};
    return steps;
}

QStringList PickSettle::frame(const QStringList& winners, const QStringList& pool, int step,
                              QRandomGenerator& random) {
    const int count = int(winners.size());
    const int steps = int(intervals().size());
    // Step 0 rolls everywhere; by the last step all but the last place stand.
    const int placed = count * std::clamp(step, 0, steps) / (steps + 1);
    QStringList out = winners.mid(0, placed);
    QSet<QString> used(winners.begin(), winners.end());
    for (int i = placed; i < count; ++i) {
        QString text = winners[i];
        for (int t = 0; t < kTries && !pool.isEmpty(); ++t) {
            const QString& candidate = pool[int(random.bounded(qsizetype(pool.size())))];
            if (!used.contains(candidate)) {
                text = candidate;
                break;
            }
        }
        used.insert(text);
        out << text;
    }
    return out;
}

void PickSettle::setEnabled(bool enabled) {
    g_enabled = enabled;
}

bool PickSettle::enabled() {
    return g_enabled;
}

void PickSettle::start(const QStringList& winners, const QStringList& pool) {
    m_winners = winners;
    m_pool = pool;
    m_step = 0;
    m_running = true;
    m_show(frame(m_winners, m_pool, 0, *QRandomGenerator::global()), false);
    m_timer->start(intervals().first());
}

void PickSettle::next() {
    if (!m_running)
        return;
    ++m_step;
    if (m_step >= intervals().size()) {
        finish();
        return;
    }
    m_show(frame(m_winners, m_pool, m_step, *QRandomGenerator::global()), false);
    m_timer->start(intervals()[m_step]);
}

void PickSettle::finish() {
    if (!m_running)
        return;
    m_running = false;
    m_timer->stop();
    m_pool.clear();
    m_show(m_winners, true);
}

void PickSettle::cancel() {
    m_running = false;
    m_timer->stop();
    m_pool.clear();
}
