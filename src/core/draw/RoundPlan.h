#pragma once

#include <QtGlobal>

// The arithmetic of a prize's rounds: `allNum` places drawn `perNum` at a
// time, `hadNum` drawn so far. The prize editor's explanation and the draw
// screen's status line both come from here.
struct RoundPlan {
    int allNum = 0;
    int hadNum = 0;
    int perNum = 0;

    int remaining() const { return allNum - hadNum; }
    // Places drawn in this round. A prize stored by another client with no
    // per-round count is drawn one winner at a time instead of dividing by zero.
    int roundCount() const;
    qint64 totalRounds() const;
    // Round n of totalRounds(): the one about to be drawn.
    qint64 currentRound() const;
    // The places of the last round when they are fewer than perNum (0 when
    // every round draws perNum).
    int lastRoundCount() const;

private:
    int effectivePerNum() const { return perNum > 0 ? perNum : 1; }
};
