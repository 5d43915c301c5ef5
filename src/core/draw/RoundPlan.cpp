/*
 * Works out round figures for a prize; every method divides by effectivePerNum, so a perNum of 0
 * counts as 1.
 */
#include "core/draw/RoundPlan.h"

#include <cmath>

int RoundPlan::roundCount() const {
    const int rest = remaining();
    const int per = effectivePerNum();
    return rest < per ? rest : per;
}

qint64 RoundPlan::totalRounds() const {
    // For example, allNum 10 and perNum 3 give ceil(3.33) = 4 rounds.
    return qint64(std::ceil(double(allNum) / double(effectivePerNum())));
}

qint64 RoundPlan::currentRound() const {
    return hadNum / effectivePerNum() + 1;
}

int RoundPlan::lastRoundCount() const {
    return allNum % effectivePerNum();
}
