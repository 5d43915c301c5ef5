/*
 * Runs the draw as a state machine over DrawState. selectNextPrize picks a prize, freed places
 * first, and moves to Ready; startRound re-reads that prize and loads the candidate pool
 * (Rolling); each tick fills m_picks from the Picker; stopRound records them through the Store or,
 * once a verifiable commitment is confirmed, through VerifiableSession. BusyScope raises m_busy
 * around every long loop, so a tick arriving meanwhile returns early. Notices are keyed into the
 * m_told* sets, so each one is told once while its data stays unchanged. resultsText turns the
 * stored results into quota blocks of CR-ended lines.
 */
#include "core/draw/DrawSession.h"

#include "core/draw/QuotaHeadings.h"
#include "core/settings/Settings.h"
#include "core/support/AsciiText.h"
#include "core/support/BidiText.h"

#include <QHash>
#include <QSet>

namespace {

// Sets the flag for its lifetime and then restores the previous value rather than false, so nested
// scopes keep m_busy raised until the outermost one ends.
struct BusyScope {
    explicit BusyScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~BusyScope() { m_flag = m_old; }
    bool& m_flag;
    bool m_old;
};

// A rule of 26 copies of one character, placed between the results heading and the prize blocks.
const QString kSeparator = QString(26, QChar(0x00A8));
const QString kConfirmFirst =
    QStringLiteral("公证抽奖的承诺还没有确认：请先在右键菜单“公证抽奖…”中输入现场随机数，"
                   "再点击“确认并锁定”。");

} // namespace

DrawSession::Selection DrawSession::selectNextPrize(const DrawOptions& options) {
    // Stored before any check, so options() reflects this call even when it is refused.
    m_options = options;
    m_notice.clear();
    if (!options.orderValid) {
        m_error = QStringLiteral("配置文件 Data/Config.ini 中 [Main] 节的 PrizeSort 值“") +
                  options.orderText +
                  QStringLiteral("”无效：只能是 asc 或 desc。请在“设置奖项”中重新选择抽奖顺序。");
        // Whatever the state was (a prize selected with figures that may be
        // out of date, rolling, the results view), the draw goes back to Idle:
        // the next Space selects afresh, never starts another round of a prize
        // that may be complete, never offers results of a cleared draw.
        m_state = DrawState::Idle;
        // Cleared together with the state, so no picks from before the refusal count as valid
        // afterwards.
        m_picksValid = false;
        return Selection::Refused;
    }
    // Places freed by voids are drawn again before the draw goes on in its order.
    if (const std::optional<Replacement> due =
            m_store.nextReplacement(options.order, options.noRepeat)) {
        m_state = DrawState::Ready;
        m_prize = due->prize;
        m_plan = RoundPlan{m_prize.allNumValue(), m_prize.hadNumValue(), m_prize.perNumValue()};
        m_replacement = true;
        // The count is the number of freed places the replacement reports, not the plan's
        // per-round figure; m_plan still carries the prize's totals for the status line and
        // recording.
        m_roundCount = due->count;
        return Selection::Ready;
    }
    m_replacement = false;
    NextPrize next = m_store.nextPrize(options.order, options.noRepeat);
    for (const Prize& p : std::as_const(next.skipped)) {
        // The key holds the id and both raw figures, so editing either figure makes the prize
        // reported again; an unchanged prize is told once per session.
        const QString key =
            QString::number(p.id) + QLatin1Char('\n') + p.allNum + QLatin1Char('\n') + p.perNum;
        if (m_toldSkipped.contains(key))
            continue;
        m_toldSkipped.insert(key);
        if (!m_notice.isEmpty())
            m_notice += QLatin1Char('\r');
        m_notice += QStringLiteral("奖项“") + isolateText(p.title) +
                    QStringLiteral("”的中奖名额“") + isolateText(p.allNum) +
                    QStringLiteral("”、每次抽取“") + isolateText(p.perNum) +
                    QStringLiteral("”不是 1 以上的整数，无法抽取，已跳过该奖项。");
    }
    // The hint is added only when at least one skipped prize was newly told, and it comes before
    // the nobody-eligible lines.
    if (!m_notice.isEmpty())
        m_notice += QStringLiteral("\r请在“设置奖项”中修改这些奖项。");
    for (const Prize& p : std::as_const(next.nobodyEligible)) {
        // Keyed on the id and the limit text, so a prize is told again only when its limit
        // changes.
        const QString key = QString::number(p.id) + QStringLiteral("\n") + p.limitText();
        if (m_toldNobodyEligible.contains(key))
            continue;
        m_toldNobodyEligible.insert(key);
        if (!m_notice.isEmpty())
            m_notice += QLatin1Char('\r');
        m_notice += QStringLiteral("奖项“") + isolateText(p.title) + QStringLiteral("”（") +
                    p.limitText(true) + QStringLiteral("）已没有可以中奖的人员，已跳过该奖项。");
    }
    if (next.prize) {
        m_state = DrawState::Ready;
        m_prize = *next.prize;
        m_plan = RoundPlan{m_prize.allNumValue(), m_prize.hadNumValue(), m_prize.perNumValue()};
        m_roundCount = m_plan.roundCount();
        return Selection::Ready;
    }
    m_roundCount = 0;
    // NoPrize, with Idle, only when the table is empty; when prizes exist but none can be drawn
    // (complete, skipped or with nobody eligible), the result is AllDrawn.
    if (next.skipped.isEmpty() && m_store.prizes().isEmpty()) {
        m_state = DrawState::Idle;
        m_picksValid = false;
        return Selection::NoPrize;
    }
    m_state = DrawState::AllDrawn;
    return Selection::AllDrawn;
}

bool DrawSession::replacementDue() const {
    // Reads the options afresh instead of using m_options, so the answer follows the current
    // configuration.
    const DrawOptions options = DrawOptions::read();
    return m_store.nextReplacement(options.order, options.noRepeat).has_value();
}

QString DrawSession::statusLine() const {
    // A replacement line shows the freed places and totals without round numbers; the normal line
    // adds round x of y and, for a limited prize, its limit text.
    if (m_replacement)
        return QStringLiteral("准备补抽 ") + isolateText(m_prize.title) + QStringLiteral(" ") +
               QString::number(m_roundCount) + QStringLiteral(" 名（作废后补抽，已抽") +
               QString::number(m_plan.hadNum) + QStringLiteral("名 / 共 ") +
               QString::number(m_plan.allNum) + QStringLiteral("名）");
    return QStringLiteral("准备抽取 ") + isolateText(m_prize.title) + QStringLiteral("，") +
           QStringLiteral("本轮抽取 ") + QString::number(m_roundCount) + QStringLiteral(" 名") +
           QStringLiteral("（第") + QString::number(m_plan.currentRound()) +
           QStringLiteral("轮 / 总") + QString::number(m_plan.totalRounds()) +
           QStringLiteral("轮，") + QStringLiteral("已抽") + QString::number(m_plan.hadNum) +
           QStringLiteral("名 / 共 ") + QString::number(m_plan.allNum) + QStringLiteral("名）") +
           (m_prize.limited() ? QStringLiteral(" ") + m_prize.limitText(true) : QString());
}

DrawSession::Start DrawSession::startRound(const KeepAlive& keepAlive, const DrawOptions& options) {
    if (m_state != DrawState::Ready) {
        m_error = QStringLiteral("现在不能开始新一轮抽奖：请先按空格键选择要抽取的奖项。");
        return Start::Refused;
    }
    m_options = options;
    m_picksValid = false;
    m_notice.clear();
    // Re-read by id because the prize may have been deleted, filled or edited since the selection;
    // the current copy replaces the stored one and rebuilds the plan.
    std::optional<Prize> now = m_store.prize(m_prize.id);
    if (!now || !now->hasDrawableFigures() || now->allNumValue() <= now->hadNumValue()) {
        m_state = DrawState::Idle;
        return Start::PrizeGone;
    }
    m_prize = *now;
    m_plan = RoundPlan{m_prize.allNumValue(), m_prize.hadNumValue(), m_prize.perNumValue()};
    m_roundCount = m_plan.roundCount();
    if (m_replacement) {
        // The voids may have been cleared, or the places filled, meanwhile.
        const std::optional<Replacement> due =
            m_store.nextReplacement(options.order, options.noRepeat);
        // A different prize now first in line also counts as gone, so the next selection picks
        // that one.
        if (!due || due->prize.id != m_prize.id) {
            m_state = DrawState::Idle;
            return Start::PrizeGone;
        }
        m_roundCount = due->count;
    }
    // With a commitment open, a round starts only once it is confirmed and its record is synced. A
    // drawCount of 0 means the commitment gives no winner here: no round runs, and the state stays
    // Ready.
    if (m_verify.open()) {
        if (!m_verify.confirmed()) {
            m_error = kConfirmFirst;
            return Start::Refused;
        }
        if (const QString failed = m_verify.sync(); !failed.isEmpty()) {
            m_error = QStringLiteral("公证抽奖的记录无法更新，本轮没有开始：") + failed;
            return Start::Refused;
        }
        if (m_verify.state().drawCount(m_prize.id, m_roundCount) == 0)
            return Start::NobodyLeft;
    }
    {
        // Loading the pool may call keepAlive; with m_busy raised, a tick delivered meanwhile
        // returns early instead of reading half-built lists.
        BusyScope busy(m_busy);
        // Emptied before the load, so nothing of the previous round's pool survives it.
        m_candidates.clear();
        m_tickets.clear();
        CandidatePool pool = m_store.candidatePool(options.noRepeat, m_prize, keepAlive);
        m_candidates = std::move(pool.titles);
        m_tickets = std::move(pool.tickets);
        tellUnusableTickets(pool);
    }
    m_picker.reset();
    if (m_candidates.isEmpty() && m_prize.limited()) {
        // Its groups lost their last candidate since the selection: the next
        // selection names it and passes over it.
        m_state = DrawState::Idle;
        return Start::PrizeGone;
    }
    if (m_candidates.isEmpty())
        return Start::NobodyLeft; // still Ready: the prize stays selected
    m_state = DrawState::Rolling;
    if (m_verify.confirmed()) {
        // The winners follow from the commitment alone: they are worked out
        // while the names roll, on a copy of the state.
        m_verifyResult.reset();
        // This event count is compared at stop time: if events were added while the names rolled,
        // the precomputed draw is discarded and worked out again.
        m_verifyEvents = m_verify.proof().events.size();
        m_verifyDraw = std::async(
            std::launch::async, [state = m_verify.state(), id = m_prize.id, count = m_roundCount] {
                return VerifiableSession::nextDraw(state, id, count);
            });
    }
    return Start::Started;
}

void DrawSession::tellUnusableTickets(const CandidatePool& pool) {
    // Participants that are listed are named once for each title and stored value. Those only
    // counted are told in one line keyed by their number: e.g. 12 counted and 5 listed gives "7
    // more", told again only if that number changes.
    const QString rule = QStringLiteral("不是 1 到 1000 的整数，按 1 张计算。");
    for (const CandidatePool::UnusableTickets& u : pool.unusableTickets) {
        const QString key = u.title + QLatin1Char('\n') + u.stored;
        if (m_toldTickets.contains(key))
            continue;
        m_toldTickets.insert(key);
        if (!m_notice.isEmpty())
            m_notice += QLatin1Char('\r');
        m_notice += QStringLiteral("参与者“") + isolateText(u.title) +
                    QStringLiteral("”的抽奖券数“") + isolateText(u.stored) + QStringLiteral("”") +
                    rule;
    }
    const qint64 more = pool.unusableTicketCount - pool.unusableTickets.size();
    const QString key = QStringLiteral("\n") + QString::number(more);
    if (more > 0 && !m_toldTickets.contains(key)) {
        m_toldTickets.insert(key);
        if (!m_notice.isEmpty())
            m_notice += QLatin1Char('\r');
        m_notice += QStringLiteral("另有 ") + QString::number(more) +
                    QStringLiteral(" 名参与者的抽奖券数") + rule;
    }
}

bool DrawSession::tick(const KeepAlive& keepAlive) {
    // Returns true while busy so the screen keeps its timer running; the skipped tick just shows
    // no new picks.
    if (m_busy)
        return true; // a tick is still building its picks, or another loop runs
    // Cleared first, so a false return leaves no picks behind.
    m_picks.clear();
    // allNum equal to hadNum means the prize is already complete.
    if (m_candidates.isEmpty() || m_plan.allNum == m_plan.hadNum)
        return false;
    {
        BusyScope busy(m_busy);
        m_picks = m_picker.pick(m_candidates, m_tickets, m_roundCount, keepAlive);
    }
    // Only picks made while Rolling count; a tick in any other state leaves m_picksValid false, so
    // stopRound will not record them.
    m_picksValid = m_state == DrawState::Rolling;
    ++m_tickCount;
    return true;
}

DrawSession::StopResult DrawSession::stopRound(const KeepAlive& keepAlive) {
    StopResult out;
    if (m_state != DrawState::Rolling && m_state != DrawState::RecordFailed) {
        out.refused = true;
        out.error = QStringLiteral("现在没有正在进行的一轮抽奖，没有可保存的中奖名单。");
        return out;
    }
    // The verifiable path ignores whether a tick ran: the winners come from the commitment.
    if (m_verify.confirmed())
        return stopVerifiableRound(keepAlive);
    // No tick ran this round, so there is nothing to record and the prize stays selected.
    if (!m_picksValid) {
        m_state = DrawState::Ready;
        return out;
    }
    BusyScope busy(m_busy);
    const RoundRecord record =
        m_store.recordRound(m_prize.id, m_picks, m_plan.currentRound(), m_replacement);
    if (!record.result) {
        out.error = record.result.error;
        m_state = DrawState::RecordFailed; // the picks kept for another try
        return out;
    }
    m_picksValid = false;
    out.recorded = record.recorded;
    out.missing = record.missing;
    out.prizeGone = !record.prizeFound;
    // Picks the store neither recorded nor reported missing had no place left: e.g. 5 picks, 3
    // recorded and 1 missing leave 1 in notRecorded.
    const QSet<QString> recorded(out.recorded.begin(), out.recorded.end());
    const QSet<QString> missing(out.missing.begin(), out.missing.end());
    for (const QString& pick : std::as_const(m_picks))
        if (!recorded.contains(pick) && !missing.contains(pick))
            out.notRecorded << pick;
    // Any shortfall, or a gone prize, sends the session to Idle so the next selection reads the
    // store afresh; a clean record stays Ready for the next round.
    m_state = out.prizeGone || !out.notRecorded.isEmpty() || !out.missing.isEmpty()
                  ? DrawState::Idle
                  : DrawState::Ready;
    return out;
}

DrawSession::StopResult DrawSession::stopVerifiableRound(const KeepAlive& keepAlive) {
    StopResult out;
    BusyScope busy(m_busy);
    // The future is not valid when no background draw was launched, or when an earlier stop
    // already took its result and then failed; m_verifyResult still holds that draw.
    if (m_verifyDraw.valid()) {
        // Polls every 20 ms and calls keepAlive between waits, so the screen keeps painting while
        // the worker finishes.
        while (m_verifyDraw.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            if (keepAlive)
                keepAlive();
        m_verifyResult = m_verifyDraw.get();
    }
    if (const QString failed = m_verify.sync(); !failed.isEmpty()) {
        out.error = failed;
        m_state = DrawState::RecordFailed;
        return out;
    }
    // A prize changed while the names rolled: the draw follows the prize as
    // it is now.
    if (!m_verifyResult || m_verifyEvents != m_verify.proof().events.size()) {
        m_verifyResult = VerifiableSession::nextDraw(m_verify.state(), m_prize.id, m_roundCount);
        m_verifyEvents = m_verify.proof().events.size();
    }
    const ProofEvent draw = *m_verifyResult;
    // Zero winners from the commitment: if the prize still exists, the rolled picks are reported
    // as not recorded, and the session goes Idle.
    if (draw.count == 0) {
        out.prizeGone = !m_verify.state().hasPrize(m_prize.id);
        if (!out.prizeGone)
            out.notRecorded = m_picks;
        m_verifyResult.reset();
        m_picksValid = false;
        m_state = DrawState::Idle;
        return out;
    }
    // m_verifyResult is reset only after a successful record, so a failed record keeps exactly
    // this draw for the retry.
    const RoundRecord record = m_verify.record(draw, m_replacement);
    if (!record.result) {
        out.error = record.result.error;
        m_state = DrawState::RecordFailed; // the same draw is tried again
        return out;
    }
    m_verifyResult.reset();
    m_picksValid = false;
    // The screen then shows the commitment's winners, not the names that rolled.
    m_picks = draw.winners;
    out.recorded = record.recorded;
    m_state = DrawState::Ready;
    return out;
}

bool DrawSession::returnToDraw() {
    // Only ResultsShown may go back; m_picksValid is cleared so nothing shown before the results
    // can be recorded.
    if (m_state != DrawState::ResultsShown)
        return false;
    m_state = DrawState::BackFromResults;
    m_picksValid = false;
    return true;
}

bool DrawSession::showResults() {
    // ResultsShown is accepted as a source too, so a repeated request succeeds.
    if (m_state != DrawState::AllDrawn && m_state != DrawState::ResultsShown &&
        m_state != DrawState::BackFromResults)
        return false;
    m_state = DrawState::ResultsShown;
    return true;
}

void DrawSession::reset() {
    m_state = DrawState::Idle;
    m_picksValid = false;
    // The picks are cleared as well, so nothing of the forgotten prize can be shown or recorded.
    m_picks.clear();
}

StatementResult DrawSession::clearWinners() {
    return m_store.clearAllWinners(WinnersClearing::Restart);
}

QString DrawSession::resultsText(const QString& mainTitle, const KeepAlive& keepAlive) {
    QString results;
    {
        BusyScope busy(m_busy);
        const QList<PrizeResult> all = m_store.results(keepAlive);
        // Prizes by id supply the fields the results lack; a result whose prize is no longer
        // listed gets a default Prize, with only its id, title and allNum set from the result.
        QHash<qint64, Prize> prizes;
        for (const Prize& p : m_store.prizes())
            prizes.insert(p.id, p);
        // Blank or whitespace-only item titles give an empty string, which lets the loop below
        // skip them.
        auto itemLine = [](const QString& item) {
            return trimBlanks(item).isEmpty() ? QString()
                                              : QStringLiteral("（奖品：") + isolateText(item) +
                                                    QStringLiteral("）") + QStringLiteral("\r");
        };
        // The prizes as the results stand, with the figures the results read.
        QList<Prize> ordered;
        ordered.reserve(all.size());
        for (const PrizeResult& r : all) {
            Prize p = prizes.value(r.id);
            p.id = r.id;
            p.title = r.title;
            p.allNum = r.allNum;
            ordered << p;
        }
        // Each block covers results [first, end) and gets one heading with its counts, then the
        // first non-blank item title in the block, then every winner of the block in result order.
        for (const QuotaHeadings::Block& b : QuotaHeadings::blocks(ordered, true)) {
            results += QStringLiteral("\r") + isolateText(all[b.first].title) +
                       QStringLiteral("（") + b.counts + QStringLiteral("）") +
                       QStringLiteral("\r");
            for (qsizetype k = b.first; k < b.end; ++k)
                if (!itemLine(all[k].prizeTitle).isEmpty()) {
                    results += itemLine(all[k].prizeTitle);
                    break;
                }
            for (qsizetype k = b.first; k < b.end; ++k)
                for (const QString& w : all[k].winners)
                    results += isolateText(w) + QStringLiteral("\r");
        }
    }
    // Each block starts with CR, which ends the separator line for the first block and leaves a
    // blank line before every later one.
    return mainTitle + QStringLiteral("\r") + QStringLiteral("抽奖结果") + QStringLiteral("\r") +
           kSeparator + results;
}
