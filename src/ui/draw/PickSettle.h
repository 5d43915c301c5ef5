#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

class QRandomGenerator;
class QTimer;

// The stop as a moment: after Space the rolling does not freeze at once but
// slows over a few frames, the winners taking their places one after the
// other, and lands on exactly the recorded winners within about a second.
// Display only: the winners are recorded before the settle starts, and its
// frames draw from a random source of their own, never the draw's.
class PickSettle : public QObject {
    Q_OBJECT
public:
    // Shows one frame; `landed` is true for the last one, the winners.
    using ShowFrame = std::function<void(const QStringList& picks, bool landed)>;

    explicit PickSettle(ShowFrame show, QObject* parent = nullptr);

    // Starts the settle from the rolling look towards `winners`, with
    // passers-by taken from `pool`. Shows the first frame at once.
    void start(const QStringList& winners, const QStringList& pool);
    // Lands on the winners now.
    void finish();
    // Ends without a last frame: something else takes the screen.
    void cancel();
    bool running() const { return m_running; }

    // Milliseconds from each frame to the next, growing: the rolling slows.
    static const QList<int>& intervals();
    // Frame `step` (0 .. intervals().size() - 1): the first winners already
    // in place, the other places still rolling with texts of `pool` that are
    // neither a winner nor repeated; the share in place grows with `step`.
    static QStringList frame(const QStringList& winners, const QStringList& pool, int step,
                             QRandomGenerator& random);

    // Off: the winners stand at once (tests that do not look at the settle).
    static void setEnabled(bool enabled);
    static bool enabled();

private:
    void next();

    ShowFrame m_show;
    QTimer* m_timer;
    QStringList m_winners;
    QStringList m_pool;
    int m_step = 0;
    bool m_running = false;
};
