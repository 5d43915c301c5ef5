#pragma once

#include "core/store/Store.h"
#include "core/verify/Proof.h"
#include "core/verify/VerifiableDraw.h"

#include <QString>
#include <optional>

// The verifiable draw as the program runs it: the open commitment of the data
// file and the draw state rebuilt from it. Every change goes to the store
// first and into the state only once it is kept, so a killed program resumes
// exactly where the data file stands.
class VerifiableSession {
public:
    explicit VerifiableSession(Store& store) : m_store(store) {}

    // Reads the open commitment of the data file (at start, or after another
    // window changed it); false when there is none.
    bool resume();
    bool open() const { return m_commitment.has_value(); }
    bool confirmed() const { return open() && m_commitment->confirmed(); }
    const Proof& proof() const { return m_commitment->proof; }
    QString shortCode() const;
    const VerifiableDraw& state() const { return m_draw; }
    qint64 nextDrawNumber() const { return m_draw.nextDrawNumber(); }

    // What must change before a commitment can be made; empty when it can.
    QString cannotCommitReason(bool noRepeat) const;
    // Makes a commitment of the participants and prizes as they are now and
    // keeps it; the reason when that is refused or fails.
    QString commit(bool noRepeat);
    // Keeps the audience's number; the reason when it is refused.
    QString confirm(const QString& entered);

    // The winners the next draw gives for the prize: the announced size
    // bounded by the places left and the pool. Only reads, so it can run
    // while the names roll (on a copy of state()).
    static ProofEvent nextDraw(const VerifiableDraw& state, qint64 prizeId, int announced);
    // Records a draw computed by nextDraw (winners and event in one
    // transaction) and takes it into the state.
    RoundRecord record(const ProofEvent& draw, bool replacement = false);
    VoidOutcome voidWinner(qint64 nameId, qint64 prizeId, QString* error);
    // A prize stored, changed or deleted meanwhile (call after the store did it).
    StatementResult prizeStored(qint64 prizeId);
    StatementResult prizeDeleted(qint64 prizeId);
    // Brings the state up to the data file before a draw: events another
    // window kept (a void) are read, and every prize added, changed or
    // deleted since the last event becomes an event now. Whatever way a
    // prize was changed, and even if the program died after changing it, the
    // proof carries the prizes each draw was made with. The reason when that
    // fails.
    QString sync();

    // Writes the proof file and ends the commitment; the SHA-256 of the file
    // in hex, or none with the reason in `error`.
    std::optional<QByteArray> publish(const QString& path, QString* error);

private:
    QString rebuild();
    StatementResult recordPrizeEvent(const ProofEvent& event);

    Store& m_store;
    std::optional<OpenCommitment> m_commitment;
    VerifiableDraw m_draw;
};
