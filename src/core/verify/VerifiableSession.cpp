/*
 * Runs a verifiable draw against the data file, keeping an in-memory draw state that mirrors the
 * stored commitment and its events. The store is always written first; the state and the cached
 * proof change only after the store reports success. When the two may have drifted apart
 * (start-up, a void, another window), `resume` reloads the commitment and `rebuild` replays its
 * events. `commit`, then `confirm`, then draws and prize events, then `publish` is the order the
 * code needs: publish refuses an unconfirmed commitment, and commit refuses while one is open.
 */
#include "core/verify/VerifiableSession.h"

#include "core/support/AppError.h"
#include "core/verify/VerifyScheme.h"

#include <QCryptographicHash>
#include <QSaveFile>
#include <QSet>

using namespace VerifyScheme;

namespace {

// Added after the reason when winners or voided records already exist, since either blocks a new
// commitment.
const QString kClearFirst = QStringLiteral("请先清空中奖记录（包括作废记录），再进行公证抽奖。");

// The prize text joins a prize's groups with '|': a group name holding one
// would read back as two groups.
QString barredGroup(const PrizeEntry& prize) {
    // Checks the allowed names and then the excluded ones, returning the first offending name; an
    // empty result means the prize can be used.
    for (const QStringList* groups : {&prize.allowed, &prize.excluded})
        for (const QString& g : *groups)
            if (g.contains(QLatin1Char('|')))
                return QStringLiteral("部门名称“%1”含有“|”，无法用于公证抽奖。").arg(g);
    return QString();
}

} // namespace

// Replays the stored commitment into a fresh draw state: load the committed roster and prizes, set
// the seed, then apply every event in stored order. Returns the first error, which leaves the
// state only partly built.
QString VerifiableSession::rebuild() {
    // Reset first, so with no commitment the state is empty rather than left over from an earlier
    // one.
    m_draw = VerifiableDraw();
    if (!m_commitment)
        return QString();
    QString error;
    if (!m_draw.load(m_commitment->proof.roster, m_commitment->proof.prizes, &error))
        return error;
    // The seed needs the audience's entropy, so before confirmation the state has a roster and
    // prizes but no seed.
    if (m_commitment->confirmed())
        m_draw.setSeed(seed(QByteArray::fromHex(m_commitment->proof.secretHex),
                            m_commitment->proof.card, m_commitment->proof.entropy));
    for (const ProofEvent& e : m_commitment->proof.events) {
        error = m_draw.apply(e);
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

// Throws rather than returning an error, so callers such as `sync` must catch `AppError`; returns
// whether a commitment is now open.
bool VerifiableSession::resume() {
    m_commitment = m_store.openCommitment();
    const QString error = rebuild();
    if (!error.isEmpty())
        throw AppError(QStringLiteral("公证抽奖的记录无法读取：") + error);
    return open();
}

QString VerifiableSession::shortCode() const {
    return open() ? VerifyScheme::shortCode(m_commitment->proof.card) : QString();
}

// Checks run in a fixed order: an open commitment, then the no-repeat setting, then winners, then
// voided records; only the first failing check is reported.
QString VerifiableSession::cannotCommitReason(bool noRepeat) const {
    if (m_store.commitmentOpen())
        return QStringLiteral("已有未公布的抽奖承诺，请先公布抽奖证明。");
    if (!noRepeat)
        return QStringLiteral("公证抽奖要求每人最多中奖一次：请先在奖项设置中勾选"
                              "“限制每人只能中奖一次”。");
    if (m_store.winnerCount() > 0)
        return QStringLiteral("已有中奖记录。") + kClearFirst;
    if (m_store.voidCount() > 0)
        return QStringLiteral("已有作废记录。") + kClearFirst;
    return QString();
}

// Validates, builds the proof from the current roster and prizes with a new secret, test-loads it,
// stores it, and then reloads the state from the store.
QString VerifiableSession::commit(bool noRepeat) {
    const QString reason = cannotCommitReason(noRepeat);
    if (!reason.isEmpty())
        return reason;
    const QList<RosterEntry> roster = m_store.rosterEntries();
    if (roster.isEmpty())
        return QStringLiteral("没有参与者，无法进行公证抽奖。");
    const QList<PrizeEntry> prizes = m_store.prizeEntries();
    for (const PrizeEntry& prize : prizes)
        if (const QString barred = barredGroup(prize); !barred.isEmpty())
            return barred;
    // The prize text always carries norepeat=1 here, because `cannotCommitReason` has already
    // refused a call with `noRepeat` false.
    const Proof p = Proof::commitTo(rosterText(roster), prizeText(prizes, true), newSecret());
    // The same reading the checker makes: a list it would refuse (the same
    // text twice) is refused now, not after the event.
    VerifiableDraw check;
    QString error;
    if (!check.load(p.roster, p.prizes, &error))
        return QStringLiteral("名单或奖项无法用于公证抽奖：") + error;
    const StatementResult r = m_store.beginCommitment(p);
    if (!r)
        return r.error;
    // Reloads from the store instead of using `p`, so the state matches exactly what was kept.
    resume();
    return QString();
}

// The entered text is trimmed first, so input made only of blanks counts as empty and is refused.
QString VerifiableSession::confirm(const QString& entered) {
    const QString entropy = normalizedEntropy(entered);
    if (entropy.isEmpty())
        return QStringLiteral("请输入现场随机数。");
    if (!open())
        return QStringLiteral("没有抽奖承诺。");
    const StatementResult r = m_store.confirmCommitment(entropy);
    if (!r)
        return r.error;
    // Reloading after the store accepts the entropy is what gives the state its seed.
    resume();
    return QString();
}

// Static and read-only: the winner count comes from `drawCount` (the announced size bounded as the
// state allows), and the draw number and winners come from the same `state`, so the event is
// consistent with the copy it was computed on.
ProofEvent VerifiableSession::nextDraw(const VerifiableDraw& state, qint64 prizeId, int announced) {
    const int count = state.drawCount(prizeId, announced);
    return ProofEvent::draw(state.nextDrawNumber(), prizeId, count,
                            state.drawWinners(prizeId, count));
}

// Store first; only when the store keeps the round does the draw reach the state, the cached event
// list and `drawCount`. A failed store call leaves all three unchanged.
RoundRecord VerifiableSession::record(const ProofEvent& draw, bool replacement) {
    const RoundRecord r = m_store.recordVerifiableRound(draw, replacement);
    if (r.result && m_commitment) {
        m_draw.apply(draw);
        m_commitment->proof.events << draw;
        m_commitment->drawCount = draw.n;
    }
    return r;
}

// A kept void changes the stored events, so the whole state is rebuilt from the store instead of
// patched in memory.
VoidOutcome VerifiableSession::voidWinner(qint64 nameId, qint64 prizeId, QString* error) {
    const VoidOutcome out = m_store.voidVerifiableWinner(nameId, prizeId, error);
    if (out == VoidOutcome::Voided)
        resume();
    return out;
}

// Same store-first rule as `record`: the event reaches the state and the cached proof only after
// the store keeps it.
StatementResult VerifiableSession::recordPrizeEvent(const ProofEvent& event) {
    const StatementResult r = m_store.recordVerifyEvent(event);
    if (r && m_commitment) {
        m_draw.apply(event);
        m_commitment->proof.events << event;
    }
    return r;
}

// Looks the prize up in the store by id and records its current line; an id the store lacks gives
// an error and records nothing.
StatementResult VerifiableSession::prizeStored(qint64 prizeId) {
    for (const PrizeEntry& p : m_store.prizeEntries()) {
        if (p.id != prizeId)
            continue;
        if (const QString barred = barredGroup(p); !barred.isEmpty())
            return StatementResult{false, barred};
        return recordPrizeEvent(ProofEvent::prizeChanged(prizeLine(p)));
    }
    return StatementResult{false, QStringLiteral("no prize with id %1").arg(prizeId)};
}

StatementResult VerifiableSession::prizeDeleted(qint64 prizeId) {
    return recordPrizeEvent(ProofEvent::prizeDeleted(prizeId));
}

// A differing event count means another window added events, so the state is reloaded. A prize
// whose line in the state equals its stored line is skipped, so repeated calls add no events.
QString VerifiableSession::sync() {
    try {
        if (!open() || m_store.verifyEventCount() != m_commitment->proof.events.size())
            resume();
    } catch (const AppError& e) {
        return e.message();
    }
    if (!open())
        return QString();
    QSet<qint64> present;
    for (const PrizeEntry& p : m_store.prizeEntries()) {
        present.insert(p.id);
        const QByteArray line = prizeLine(p);
        // Example: prize 7 is in the state, but its title was edited in the store; the lines
        // differ, so a prizeChanged event is recorded.
        if (m_draw.hasPrize(p.id) && m_draw.prizeLineFor(p.id) == line)
            continue;
        if (const QString barred = barredGroup(p); !barred.isEmpty())
            return barred;
        if (const StatementResult r = recordPrizeEvent(ProofEvent::prizeChanged(line)); !r)
            return r.error;
    }
    // Any prize the state holds whose id the store no longer has becomes a prizeDeleted event.
    for (const qint64 id : m_draw.prizeIds())
        if (!present.contains(id))
            if (const StatementResult r = recordPrizeEvent(ProofEvent::prizeDeleted(id)); !r)
                return r.error;
    return QString();
}

// Syncs, writes the proof JSON, ends the commitment in the store and clears the state; the
// returned hash covers exactly the bytes written.
std::optional<QByteArray> VerifiableSession::publish(const QString& path, QString* error) {
    if (const QString failed = sync(); !failed.isEmpty()) {
        *error = failed;
        return std::nullopt;
    }
    if (!confirmed()) {
        *error = QStringLiteral("抽奖承诺尚未确认，没有可公布的证明。");
        return std::nullopt;
    }
    const QByteArray json = m_commitment->proof.toJson();
    QSaveFile file(path);
    // `QSaveFile` replaces the target only on `commit`, so a failed or short write leaves any
    // earlier file in place and the commitment open.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        *error = QStringLiteral("无法写入文件“%1”：%2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The commitment is ended only after the file is safely written, so a write failure can be
    // retried.
    const StatementResult r = m_store.endCommitment();
    if (!r) {
        *error = r.error;
        return std::nullopt;
    }
    m_commitment.reset();
    m_draw = VerifiableDraw();
    return QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex();
}
