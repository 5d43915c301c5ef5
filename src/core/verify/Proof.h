#pragma once

#include "core/verify/VerifiableDraw.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The published proof of a verifiable draw: what was committed, the
// audience's number, the secret revealed, and every event in order.
struct Proof {
    QByteArray roster;    // the roster text
    QByteArray prizes;    // the prize text at the commitment
    QByteArray secretHex; // s, 64 lowercase hex digits
    QString entropy;      // E
    QByteArray card;
    QByteArray commit;
    QList<ProofEvent> events;

    // A new commitment to these texts under this secret: no audience
    // number and no event yet.
    static Proof commitTo(const QByteArray& rosterText, const QByteArray& prizeText,
                          const QByteArray& secret);

    // A UTF-8 JSON object with exactly the published keys.
    QByteArray toJson() const;
    // Reads a proof file; none with the reason in `error` when it is not a
    // JSON object with exactly those keys and value types.
    static std::optional<Proof> fromJson(const QByteArray& json, QString* error);

    // One event as its object in the file, compact; and back.
    static QByteArray eventJson(const ProofEvent& event);
    static std::optional<ProofEvent> eventFromJson(const QByteArray& json, QString* error);
};
