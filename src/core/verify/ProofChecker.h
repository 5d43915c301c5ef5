#pragma once

#include "core/verify/Proof.h"

#include <QList>
#include <QString>

// Recomputes every step of a published proof from the proof alone and says,
// one line per check, what holds.
class ProofChecker {
public:
    struct Check {
        QString name; // "roster", "prizes", "commit", "card", "entropy", "event 3 (draw 2)" ...
        bool ok = false;
        QString detail;
        QString text() const; // "ok    roster  <detail>" or "FAIL  ..."
    };

    // Checks a proof file's bytes: first that it reads as a proof at all.
    static QList<Check> checkFile(const QByteArray& json);
    static QList<Check> check(const Proof& proof);

    static bool allHold(const QList<Check>& checks);
    // The last line printed: whether the draw is verified.
    static QString verdict(const QList<Check>& checks);
};
