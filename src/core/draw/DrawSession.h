#pragma once

#include "core/draw/DrawOptions.h"
#include "core/draw/Picker.h"
#include "core/draw/RoundPlan.h"
#include "core/store/Store.h"
#include "core/verify/VerifiableSession.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <future>
#include <optional>

// The state of the draw.
enum class DrawState : quint8 {
    Idle = 0,
    Rolling = 1,
    Ready = 2,
    AllDrawn = 3,
    ResultsShown = 4,
    // Stopped, but recording the winners failed: the picks stay on the screen
    // and the next stop tries to record them again.
    RecordFailed = 5,
    // Back from the results: the next step only selects afresh.
    BackFromResults = 6,
};

// The draw, without a screen: which prize is next, its round figures, the
// candidate pool, the picks of each tick, recording a round's winners and
// the results text. The draw screen drives it with its key presses and its
// timer; nothing here waits or shows anything.
class DrawSession {
public:
    explicit DrawSession(Store& store) : m_store(store), m_verify(store) {}

    enum class Selection {
        Ready,    // a prize with places outstanding is selected
        AllDrawn, // every prize has all its winners
        Refused,  // the configured prize order cannot be used (see error())
        NoPrize,  // the prize table is empty
    };
    enum class Start {
        Started,
        PrizeGone,  // the prize was deleted or filled meanwhile, or its groups have
                    // nobody left: Idle
        NobodyLeft, // no candidate: no round, the prize stays selected
        Refused,    // the state allows no round start (see error())
    };

    DrawState state() const { return m_state; }
    // True while a loop of the draw runs (pool load, picking, recording,
    // results); the screen acts on no key press meanwhile.
    bool busy() const { return m_busy; }

    // The options of the last selection or round start.
    const DrawOptions& options() const { return m_options; }

    // Selects, in the given options' order, the first prize with places
    // outstanding; places freed by voids come first, as a replacement round.
    Selection selectNextPrize(const DrawOptions& options = DrawOptions::read());
    // The message of the last refusal.
    const QString& error() const { return m_error; }
    // What the last selection has to tell besides: the prizes it passed over
    // because their figures cannot be drawn, each named once while its
    // figures stay as they are, and the prizes whose groups have nobody left
    // to win, each named once. After a round start: the participants whose
    // ticket count is unusable (counted as 1), each named once. Empty when
    // there is nothing new to tell.
    const QString& notice() const { return m_notice; }

    // Ready -> Rolling: reads the prize afresh (it may have changed since it
    // was selected), takes the round's figures from it and loads the candidate
    // pool (whose make-up follows the options read now). When the prize is
    // gone or has no place left no round starts, the state is Idle and the
    // next selection starts afresh; with nobody to draw the prize stays
    // selected (Ready).
    Start startRound(const KeepAlive& keepAlive = {},
                     const DrawOptions& options = DrawOptions::read());
    // One rolling tick: a new set of picks. False when nothing can roll (no
    // candidate, or the prize is complete): the screen stops its timer.
    bool tick(const KeepAlive& keepAlive = {});
    // What a stop did with the picks on the screen.
    struct StopResult {
        // Recording failed: nothing of the round was recorded, the session
        // is RecordFailed with the same picks, and the next stop tries again.
        QString error;
        // The state allows no stop; nothing was done (error says why).
        bool refused = false;
        // The picks recorded as winners.
        QStringList recorded;
        // Picks not recorded because the prize had no place left for them,
        // or was deleted during the round (prizeGone).
        QStringList notRecorded;
        // Picks not recorded because the participant was renamed or deleted
        // during the round.
        QStringList missing;
        bool prizeGone = false;
        bool failed() const { return !error.isEmpty(); }
    };
    // Rolling or RecordFailed -> Ready: records the picks shown by the last
    // tick of this round (none when no tick ran since the round started), all
    // in one transaction. When the prize turns out to have fewer places than
    // picks, or is gone, the session goes to Idle: the next selection starts
    // afresh. Refused in every other state.
    // In a verifiable draw the winners are those the commitment gives for
    // this draw, whatever rolled, and picks() are set to them.
    StopResult stopRound(const KeepAlive& keepAlive = {});
    // ResultsShown -> BackFromResults; false (and nothing changes) elsewhere.
    bool returnToDraw();
    // AllDrawn, ResultsShown or BackFromResults -> ResultsShown; false elsewhere.
    bool showResults();
    // Forgets the selected prize (a clear or a void elsewhere): Idle.
    void reset();
    // Clears every winner and every void, for a new draw; the draw log records it.
    StatementResult clearWinners();

    // The results text under the main title: every prize with winners, in
    // ascending list order, CR after every line.
    QString resultsText(const QString& mainTitle, const KeepAlive& keepAlive = {});

    // The verifiable draw: its commitment, while one is open, decides the
    // winners of every round.
    VerifiableSession& verifiable() { return m_verify; }
    const VerifiableSession& verifiable() const { return m_verify; }

    const Prize& prize() const { return m_prize; }
    const RoundPlan& plan() const { return m_plan; }
    // Places drawn in this round (fewer than planned when the pool is smaller).
    int roundCount() const { return m_roundCount; }
    // "准备抽取 …" for the selected prize, "准备补抽 …" for a replacement.
    QString statusLine() const;
    // The selected round draws places freed by voids.
    bool replacementRound() const { return m_replacement; }
    // Some voided place waits to be drawn again.
    bool replacementDue() const;
    const QStringList& candidates() const { return m_candidates; }
    // The tickets of each candidate, in the same order; empty when all hold one.
    const std::vector<int>& candidateTickets() const { return m_tickets; }
    const QStringList& picks() const { return m_picks; }
    // Ticks that have shown a set of picks since the session began.
    int tickCount() const { return m_tickCount; }

private:
    StopResult stopVerifiableRound(const KeepAlive& keepAlive);

    Store& m_store;
    DrawState m_state = DrawState::Idle;
    bool m_busy = false;
    DrawOptions m_options;
    // True once a tick of the running round has shown a complete set of
    // picks; a stop records only such picks, never those of an earlier round.
    bool m_picksValid = false;
    QString m_error;
    QString m_notice;
    QSet<QString> m_toldSkipped;
    QSet<QString> m_toldNobodyEligible;
    QSet<QString> m_toldTickets;
    void tellUnusableTickets(const CandidatePool& pool);
    Prize m_prize;
    bool m_replacement = false;
    RoundPlan m_plan;
    int m_roundCount = 0;
    QStringList m_candidates;
    std::vector<int> m_tickets;
    QStringList m_picks;
    Picker m_picker;
    int m_tickCount = 0;
    VerifiableSession m_verify;
    // The verifiable winners of the running round, computed while the names
    // roll, and the number of events of the state they were computed from.
    std::future<ProofEvent> m_verifyDraw;
    std::optional<ProofEvent> m_verifyResult;
    qsizetype m_verifyEvents = -1;
};
