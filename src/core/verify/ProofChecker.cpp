/*
 * Rebuilds a committed draw from a proof alone and reports one Check per step. checkFile parses
 * the bytes first. check then tests the roster, the prize text, the commit, the card and the
 * entropy. When both texts load, it seeds a fresh VerifiableDraw from the secret, card and entropy
 * and replays each event through checkDraw or checkOther. Both helpers apply each event even when
 * its check fails, so the state keeps following the proof and later events are judged on their
 * own.
 */
#include "core/verify/ProofChecker.h"

#include "core/verify/VerifiableDraw.h"
#include "core/verify/VerifyScheme.h"

using namespace VerifyScheme;

namespace {

// Needs exactly digits characters, each 0–9 or a–f; uppercase hex fails.
bool isLowerHex(const QByteArray& text, qsizetype digits) {
    if (text.size() != digits)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// A title as it is printed: escaped as in the roster, so every check stays
// on one line whatever the title holds.
QString shown(const QString& title) {
    return QString::fromUtf8(esc(title));
}

QString joined(const QStringList& titles) {
    QStringList out;
    for (const QString& t : titles)
        out << shown(t);
    // An empty list shows as "(none)" so a detail never ends blank.
    return titles.isEmpty() ? QStringLiteral("(none)") : out.join(QStringLiteral(" | "));
}

ProofChecker::Check checkDraw(VerifiableDraw& draw, const ProofEvent& e) {
    ProofChecker::Check c;
    c.name = QStringLiteral("draw %1").arg(e.n);
    const QString where = QStringLiteral("prize %1, count %2").arg(e.prizeId).arg(e.count);
    // The checks run in order of dependence: the number, then the prize, then the count and
    // winners.
    if (e.n != draw.nextDrawNumber()) {
        c.detail = QStringLiteral("%1: numbered %2 where draw %3 comes next")
                       .arg(where)
                       .arg(e.n)
                       .arg(draw.nextDrawNumber());
    } else if (!draw.hasPrize(e.prizeId)) {
        c.detail = QStringLiteral("%1: no such prize at this point").arg(where);
    } else {
        const int places = draw.placesLeft(e.prizeId);
        const qsizetype poolSize = draw.poolSize(e.prizeId);
        // Computed before apply below, because the winners depend on the current pool and on the
        // next draw number, and apply changes both.
        const QStringList expected = draw.drawWinners(e.prizeId, e.count);
        // placesLeft is -1 when AllNum is not a whole number, so every count fails then. E.g. with
        // 2 places and a pool of 7, a count of 3 fails and a count of 2 may pass.
        if (e.count < 1 || e.count > places || e.count > poolSize)
            c.detail = QStringLiteral("%1: the count is not between 1 and the places left (%2) "
                                      "and the pool (%3)")
                           .arg(where)
                           .arg(places)
                           .arg(poolSize);
        else if (e.winners != expected)
            c.detail = QStringLiteral("%1: the proof names %2, the scheme gives %3")
                           .arg(where, joined(e.winners), joined(expected));
        else
            c.ok = true;
        if (c.ok)
            c.detail =
                QStringLiteral("%1, pool %2: %3").arg(where).arg(poolSize).arg(joined(expected));
    }
    // Follow the proof as written so later draws are checked on their own.
    const QString error = draw.apply(e);
    // A draw that matched the scheme can still be refused by apply; its error then replaces the
    // success detail, while a detail that already failed is kept.
    if (!error.isEmpty()) {
        if (c.ok)
            c.detail = where + QStringLiteral(": ") + error;
        // Every refusal in apply returns before m_lastDraw moves, so the number still matches
        // here. An empty draw with the same number and prize then advances the numbering without
        // marking anyone.
        c.ok = false;
        // Keep the numbering going, so one bad draw does not fail every later one.
        if (e.n == draw.nextDrawNumber())
            draw.apply(ProofEvent::draw(e.n, e.prizeId, 0, {}));
    }
    return c;
}

// Void and prize events have nothing to recompute: the check is whether apply accepts them.
ProofChecker::Check checkOther(VerifiableDraw& draw, const ProofEvent& e) {
    ProofChecker::Check c;
    if (e.type == ProofEvent::Type::Void) {
        c.name = QStringLiteral("void");
        c.detail = QStringLiteral("%1 of prize %2").arg(shown(e.title)).arg(e.prizeId);
    } else if (e.deleted) {
        c.name = QStringLiteral("prize");
        c.detail = QStringLiteral("deleted %1").arg(e.prizeId);
    } else {
        c.name = QStringLiteral("prize");
        c.detail = QString::fromUtf8(esc(e.line));
    }
    const QString error = draw.apply(e);
    c.ok = error.isEmpty();
    if (!c.ok)
        c.detail = error;
    return c;
}

} // namespace

QString ProofChecker::Check::text() const {
    // Both prefixes are six characters wide, so the names line up.
    return (ok ? QStringLiteral("ok    ") : QStringLiteral("FAIL  ")) + name +
           QStringLiteral(": ") + detail;
}

QList<ProofChecker::Check> ProofChecker::checkFile(const QByteArray& json) {
    QString error;
    const std::optional<Proof> proof = Proof::fromJson(json, &error);
    // The file itself is the first check; when parsing fails, it is the only one.
    Check file{QStringLiteral("proof file"), proof.has_value(),
               proof ? QStringLiteral("version 1, %1 events").arg(proof->events.size()) : error};
    QList<Check> out{file};
    if (proof)
        out += check(*proof);
    return out;
}

QList<ProofChecker::Check> ProofChecker::check(const Proof& proof) {
    QList<Check> out;
    VerifiableDraw draw;
    QString error;

    const QByteArray rosterHash = sha256Hex(proof.roster);
    // The hash comes from the raw bytes whether or not they load, so the card check still runs on
    // an unreadable roster.
    const bool rosterOk = draw.loadRoster(proof.roster, &error);
    out << Check{QStringLiteral("roster"), rosterOk,
                 rosterOk ? QStringLiteral("%1 participants, sha256 %2")
                                .arg(draw.participantCount())
                                .arg(QString::fromLatin1(rosterHash))
                          : error};

    const QByteArray prizesHash = sha256Hex(proof.prizes);
    bool prizesOk = draw.loadPrizes(proof.prizes, &error);
    // A norepeat=0 text loads but is refused here, since the replay lets each participant win only
    // once.
    if (prizesOk && !draw.noRepeat()) {
        prizesOk = false;
        error = QStringLiteral("norepeat=0: version 1 draws each participant at most once");
    }
    out << Check{QStringLiteral("prizes"), prizesOk,
                 prizesOk ? QStringLiteral("%1 prizes, sha256 %2")
                                .arg(draw.prizeCount())
                                .arg(QString::fromLatin1(prizesHash))
                          : error};

    const QByteArray secret = QByteArray::fromHex(proof.secretHex);
    // The commit check passes only when the text is exactly 2 × kSecretBytes lowercase hex digits,
    // even though commitOf runs either way.
    const bool secretOk = isLowerHex(proof.secretHex, 2 * kSecretBytes);
    const QByteArray commit = commitOf(secret);
    out << Check{QStringLiteral("commit"), secretOk && commit == proof.commit,
                 !secretOk ? QStringLiteral("the secret is not 64 lowercase hex digits")
                 : commit == proof.commit
                     ? QStringLiteral("sha256(secret) = %1").arg(QString::fromLatin1(commit))
                     : QStringLiteral("sha256(secret) = %1, the proof says %2")
                           .arg(QString::fromLatin1(commit), QString::fromLatin1(proof.commit))};

    // The card is built from the proof's stated commit, not the recomputed one, so card and commit
    // mismatches are reported separately.
    const QByteArray card = VerifyScheme::card(rosterHash, prizesHash, proof.commit);
    out << Check{
        QStringLiteral("card"), card == proof.card,
        card == proof.card
            ? QStringLiteral("%1 (short code %2)").arg(QString::fromLatin1(card), shortCode(card))
            : QStringLiteral("computed %1, the proof says %2")
                  .arg(QString::fromLatin1(card), QString::fromLatin1(proof.card))};

    // The entropy must be nonempty and already in its normalized form, so the seed uses exactly
    // the text the proof shows.
    const bool entropyOk =
        !proof.entropy.isEmpty() && normalizedEntropy(proof.entropy) == proof.entropy;
    out << Check{QStringLiteral("entropy"), entropyOk,
                 entropyOk ? QStringLiteral("\"%1\"").arg(proof.entropy)
                           : QStringLiteral("empty or not trimmed of blanks")};

    // Commit, card or entropy failures still let the events replay; without both texts there is no
    // state to replay into.
    if (!rosterOk || !prizesOk) {
        out << Check{QStringLiteral("events"), false,
                     QStringLiteral("not checked: the roster or the prize text is unreadable")};
        return out;
    }
    // Must be set before the first event, because drawWinners derives each key from this seed.
    draw.setSeed(seed(secret, proof.card, proof.entropy));
    for (const ProofEvent& e : proof.events) {
        Check c = e.type == ProofEvent::Type::Draw ? checkDraw(draw, e) : checkOther(draw, e);
        out << c;
    }
    return out;
}

bool ProofChecker::allHold(const QList<Check>& checks) {
    for (const Check& c : checks)
        if (!c.ok)
            return false;
    // An empty list never counts as verified.
    return !checks.isEmpty();
}

QString ProofChecker::verdict(const QList<Check>& checks) {
    qsizetype failed = 0;
    for (const Check& c : checks)
        failed += !c.ok;
    if (allHold(checks))
        return QStringLiteral("VERIFIED: all %1 checks hold").arg(checks.size());
    // E.g. nine checks with two failures read "NOT VERIFIED: 2 of 9 checks fail".
    return QStringLiteral("NOT VERIFIED: %1 of %2 checks fail").arg(failed).arg(checks.size());
}
