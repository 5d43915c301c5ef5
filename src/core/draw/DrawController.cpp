#include "core/draw/DrawController.h"

#include "core/draw/DrawView.h"
#include "core/support/BidiText.h"

#include <QScopeGuard>

namespace {

const QString kAllDrawnQuestion = QStringLiteral("已经抽奖完毕，是否显示所有抽奖结果？");
const QString kShowAgainQuestion = QStringLiteral("已经抽奖完毕，是否显示抽奖结果？");
const QString kRestartQuestion =
    QStringLiteral("执行此操作将清除所有中奖记录，且不能恢复！是否继续执行？");
const QString kRecordFailed = QStringLiteral(
    "本轮中奖名单未能保存，本轮没有记录任何人。名单仍在屏幕上，请按空格键再次保存。");
const QString kRestartFailed =
    QStringLiteral("未能清空中奖记录，中奖记录没有任何改变。请关闭占用数据文件的程序后重试。");
const QString kNobodyLeft = QStringLiteral(
    "没有可抽取的参选人：所有参选人都已中奖或已作废。请在“第二步：设置名单”中添加名单。");
const QString kNoPrize =
    QStringLiteral("还没有设置奖项，无法抽奖。请先在右键菜单“第一步：设置奖项”中添加奖项。");

QString rollingStatus(QString status) {
    const int at = status.indexOf(QStringLiteral("准备"));
    if (at >= 0)
        status.replace(at, 2, QStringLiteral("正在"));
    return status;
}

QString nameList(const QStringList& texts) {
    QStringList shown;
    for (const QString& t : texts)
        shown << QStringLiteral("“") + isolateText(t) + QStringLiteral("”");
    return shown.join(QStringLiteral("、"));
}

qint64 since(quint64 later, quint64 earlier) {
    return qint64(later) - qint64(earlier);
}

} // namespace

DrawController::DrawController(Store& store, DrawView& view)
    : m_store(store), m_view(view), m_session(store) {}

KeepAlive DrawController::keepAlive() {
    return [this] { m_view.keepAlive(); };
}

void DrawController::stepKeyPressed(bool autoRepeat, quint64 timestamp) {
    if (autoRepeat || m_spaceDown)
        return;
    m_spaceDown = true;
    // A press at the very moment of the last release is the held key's repeat.
    m_holdCounts = !(timestamp != 0 && m_haveRelease && since(timestamp, m_lastRelease) >= 0 &&
                     since(timestamp, m_lastRelease) <= qint64(kRepeatGap));
}

void DrawController::stepKeyReleased(bool autoRepeat, quint64 timestamp) {
    if (autoRepeat || !m_spaceDown)
        return;
    m_spaceDown = false;
    m_haveRelease = timestamp != 0;
    m_lastRelease = timestamp;
    if (!m_holdCounts)
        return;
    if (timestamp != 0 && m_haveStep && since(timestamp, m_lastStep) >= 0 &&
        since(timestamp, m_lastStep) < qint64(kShortestPress))
        return;
    m_haveStep = timestamp != 0;
    m_lastStep = timestamp;
    step();
}

void DrawController::step() {
    if (busy()) {
        // A press the screen takes while a tick picks the names to show (the
        // tick keeps the screen alive) is the stop: it comes when the tick is
        // done. Presses during every other long step are not taken.
        if (m_inTick && m_session.state() == DrawState::Rolling)
            m_stopAfterTick = true;
        return;
    }
    switch (m_session.state()) {
    case DrawState::Ready:
        if (m_showingRound)
            moveOn();
        else
            startRound();
        return;
    case DrawState::Rolling:
    case DrawState::RecordFailed:
        stopRound();
        return;
    case DrawState::ResultsShown:
        m_view.setRolling(false);
        m_rolling = false;
        if (m_view.ask(kShowAgainQuestion, false))
            showAllResults();
        return;
    case DrawState::BackFromResults:
        // As after a stop: the stop's cue, then the next prize or the question.
        m_view.playCue(DrawCue::Stopped);
        select(true);
        return;
    case DrawState::Idle:
    case DrawState::AllDrawn:
        select(true);
        return;
    }
}

void DrawController::selectCommand() {
    if (busy())
        return;
    select(true);
}

void DrawController::setListBusy(const QString& source, bool busy) {
    if (busy)
        m_busyLists.insert(source);
    else
        m_busyLists.remove(source);
}

void DrawController::setRoundRunning(bool running) {
    if (running == m_roundRunning)
        return;
    m_roundRunning = running;
    m_view.tellRoundRunning(running);
}

void DrawController::updateMenu() {
    m_view.setMenuState(m_canShowResults, m_resultsView);
}

void DrawController::showStatus(const QString& text, bool centred) {
    m_status = text;
    const VerifiableSession& verify = m_session.verifiable();
    if (!verify.open()) {
        m_view.showStatus(text, centred);
        return;
    }
    // The audience can match the code with the card shown before the draw,
    // and each round's number with the published proof.
    QString tag = QStringLiteral("　公证抽奖 ") + verify.shortCode();
    if (verify.confirmed())
        // The draw shown, or the one about to be drawn.
        tag += QStringLiteral(" · 第 ") +
               QString::number(verify.nextDrawNumber() - (m_showingRound ? 1 : 0)) +
               QStringLiteral(" 次抽取");
    else
        tag += QStringLiteral("（待确认）");
    m_view.showStatus(text + tag, centred);
}

void DrawController::verifyChanged() {
    showStatus(m_status, false);
}

void DrawController::moveOn() {
    m_showingRound = false;
    m_view.showReadyPrompt();
    select(true);
    if (m_session.state() == DrawState::Ready)
        m_view.showPrize(m_session.options().hidePrize ? nullptr : &m_session.prize());
}

void DrawController::select(bool askedFor, bool showNext) {
    m_showingRound = false;
    // A selection in the middle of a round lets it roll on, but the next
    // Space starts a new round: the running one is over.
    const auto settle = qScopeGuard(
        [this] { setRoundRunning(m_roundRunning && m_session.state() == DrawState::Rolling); });
    const DrawSession::Selection selection = m_session.selectNextPrize();
    leaveResultsView();
    if (!m_session.notice().isEmpty())
        m_view.tellError(m_session.notice());
    switch (selection) {
    case DrawSession::Selection::Refused:
        m_view.setRolling(false); // Idle: nothing rolls
        m_rolling = false;
        m_view.tellError(m_session.error());
        return;
    case DrawSession::Selection::NoPrize:
        m_view.setRolling(false);
        m_rolling = false;
        m_view.showPrize(nullptr);
        if (askedFor)
            m_view.tellError(kNoPrize);
        return;
    case DrawSession::Selection::Ready:
        m_canShowResults = false;
        updateMenu();
        if (showNext)
            showStatus(m_session.statusLine(), true);
        m_view.showTitles(true);
        return;
    case DrawSession::Selection::AllDrawn:
        m_canShowResults = true;
        updateMenu();
        if (askedFor) // after the last stop the prize stays beside its winners
            m_view.showPrize(nullptr);
        if (askedFor && m_view.ask(kAllDrawnQuestion, false))
            showAllResults();
        return;
    }
}

void DrawController::startRound() {
    const QString before = m_status;
    showStatus(rollingStatus(m_status), false);
    setRoundRunning(true); // before the pool loads: no void from now on
    const DrawSession::Start start = m_session.startRound(keepAlive());
    if (!m_session.notice().isEmpty()) // ticket counts that cannot be used
        m_view.tellError(m_session.notice());
    switch (start) {
    case DrawSession::Start::Refused:
        setRoundRunning(false);
        showStatus(before, false);
        m_view.tellError(m_session.error());
        return;
    case DrawSession::Start::PrizeGone:
        // The prize was deleted or filled meanwhile: select afresh.
        setRoundRunning(false);
        select(true);
        return;
    case DrawSession::Start::NobodyLeft:
        // No round, no cue; the last winners leave the screen.
        setRoundRunning(false);
        m_view.showReadyPrompt();
        showStatus(m_session.statusLine(), true);
        m_view.tellError(kNobodyLeft);
        return;
    case DrawSession::Start::Started:
        break;
    }
    m_view.playCue(DrawCue::Rolling);
    // The figures as read at the start (the prize may have been changed).
    showStatus(rollingStatus(m_session.statusLine()), false);
    m_view.setRolling(true);
    m_rolling = true;
    m_view.showPrize(m_session.options().hidePrize ? nullptr : &m_session.prize());
}

void DrawController::tick() {
    if (m_session.busy())
        return;
    m_inTick = true;
    const bool rolls = m_session.tick(keepAlive());
    m_inTick = false;
    if (!rolls) {
        m_view.setRolling(false);
        m_rolling = false;
        m_stopAfterTick = false;
        return;
    }
    if (m_session.picks().isEmpty())
        m_view.showReadyPrompt();
    else
        m_view.showPicks(m_session.picks(), false);
    if (m_stopAfterTick) {
        m_stopAfterTick = false;
        step();
    }
}

void DrawController::stopRound() {
    m_view.playCue(DrawCue::Stopped);
    m_view.setRolling(false);
    m_rolling = false;
    const RoundPlan before = m_session.plan();
    const DrawSession::StopResult stop = m_session.stopRound(keepAlive());
    if (stop.refused) {
        m_view.tellError(stop.error);
        return;
    }
    if (stop.failed()) {
        // One message for the whole round; the names stay on the screen.
        m_view.tellMessage(kRecordFailed + QStringLiteral("\r") + stop.error);
        return; // the next Space tries to record them again
    }
    setRoundRunning(false);
    if (!stop.recorded.isEmpty())
        m_view.showPicks(stop.recorded, true);
    const QString title = isolateText(m_session.prize().title);
    if (stop.prizeGone || !stop.notRecorded.isEmpty() || !stop.missing.isEmpty()) {
        // Something changed during the round: only the recorded winners stay
        // on the screen, and the status line says what happened until the
        // next Space selects afresh.
        if (stop.recorded.isEmpty())
            m_view.showReadyPrompt();
        QStringList parts;
        if (stop.prizeGone) {
            parts << QStringLiteral("奖项“") + title +
                         QStringLiteral("”已被删除，本轮中奖者未记录");
        } else {
            if (!stop.notRecorded.isEmpty()) {
                if (stop.recorded.isEmpty())
                    parts << QStringLiteral("奖项“") + title +
                                 QStringLiteral("”已没有名额，本轮未记录中奖者");
                else
                    parts << QStringLiteral("奖项“") + title + QStringLiteral("”只剩 ") +
                                 QString::number(stop.recorded.size()) +
                                 QStringLiteral(" 个名额：本轮记录 ") +
                                 QString::number(stop.recorded.size()) +
                                 QStringLiteral(" 名，其余 ") +
                                 QString::number(stop.notRecorded.size()) +
                                 QStringLiteral(" 名未记录");
            }
            if (!stop.missing.isEmpty())
                parts << QString::number(stop.missing.size()) +
                             QStringLiteral(" 名在抽奖期间被改名或删除，未记录：") +
                             nameList(stop.missing);
            if (stop.notRecorded.isEmpty())
                parts.prepend(QStringLiteral("本轮记录 ") + QString::number(stop.recorded.size()) +
                              QStringLiteral(" 名"));
        }
        showStatus(parts.join(QStringLiteral("；")) + QStringLiteral("。请按空格键继续"), true);
        return;
    }
    const QString shownRound =
        m_session.replacementRound()
            ? QStringLiteral(" 补抽")
            : QStringLiteral(" 第") + QString::number(before.currentRound()) + QStringLiteral("轮");
    select(false, false);
    const int drawn = before.hadNum + int(stop.recorded.size());
    if (m_session.state() == DrawState::AllDrawn) {
        // The last winners stay up with their true figures; the question
        // about the results comes with the next Space.
        showStatus(title + QStringLiteral(" 已抽") + QString::number(drawn) +
                       QStringLiteral("名 / 共 ") + QString::number(before.allNum) +
                       QStringLiteral("名。全部奖项已抽取完毕，请按空格键显示抽奖结果"),
                   true);
        m_view.showTitles(true);
        return;
    }
    if (m_session.state() != DrawState::Ready)
        return;
    if (stop.recorded.isEmpty()) {
        // Stopped before a name rolled: nothing to show, the round is ready again.
        showStatus(m_session.statusLine(), true);
        return;
    }
    // The winners on the screen keep their round's name until the next Space.
    m_showingRound = true;
    showStatus(title + shownRound + QStringLiteral("中奖 ") +
                   QString::number(stop.recorded.size()) + QStringLiteral(" 名（已抽") +
                   QString::number(drawn) + QStringLiteral("名 / 共 ") +
                   QString::number(before.allNum) + QStringLiteral("名），请按空格键继续"),
               true);
}

void DrawController::showAllResults() {
    if (!m_session.showResults())
        return;
    const QString text = m_session.resultsText(m_view.mainTitle(), keepAlive());
    m_resultsView = true;
    m_view.showResults(text);
    updateMenu();
    m_view.playCue(DrawCue::Results);
}

void DrawController::leaveResultsView() {
    if (!m_resultsView)
        return;
    // Every way out of the results stops their scrolling and brings the
    // draw screen back, so nothing of them carries into the next round.
    m_resultsView = false;
    m_view.leaveResults();
    m_view.showReadyPrompt();
    m_view.showTitles(true);
    updateMenu();
}

void DrawController::returnCommand() {
    if (!m_session.returnToDraw())
        return;
    m_view.stopCue();
    m_view.setRolling(false);
    m_rolling = false;
    leaveResultsView();
}

void DrawController::restartCommand() {
    if (busy())
        return;
    if (m_session.verifiable().open()) {
        m_view.tellError(Store::clearRefusedWhileVerifying());
        return;
    }
    if (!m_view.ask(kRestartQuestion, true))
        return;
    const StatementResult cleared = m_session.clearWinners();
    if (!cleared) {
        // Nothing was cleared: the screen keeps what it shows.
        m_view.tellError(kRestartFailed + QStringLiteral("\r") + cleared.error);
        return;
    }
    m_view.setRolling(false);
    m_rolling = false;
    leaveResultsView();
    m_view.showReadyPrompt();
    m_session.reset();
    setRoundRunning(false);
    m_view.tellInfo(QStringLiteral("已经清空全部中奖记录，请重新抽奖！"));
    select(true);
    m_view.showTitles(!m_resultsView);
}

void DrawController::winnersChanged() {
    switch (m_session.state()) {
    case DrawState::Rolling:
    case DrawState::RecordFailed:
        // A round runs (a void is refused then): its picks stay.
        return;
    case DrawState::ResultsShown:
        if (m_session.busy())
            return;
        if (m_session.replacementDue()) {
            // A winner voided during the results: back to the draw, with the
            // replacement ready for the next Space.
            m_view.showReadyPrompt();
            select(false);
            return;
        }
        m_view.updateResults(m_session.resultsText(m_view.mainTitle(), keepAlive()));
        return;
    case DrawState::Idle:
    case DrawState::Ready:
    case DrawState::AllDrawn:
    case DrawState::BackFromResults:
        // Cleared or voided winners leave the screen.
        if (m_rolling) {
            m_view.setRolling(false);
            m_rolling = false;
        }
        m_view.showReadyPrompt();
        m_view.showPrize(nullptr);
        select(false);
        return;
    }
}

void DrawController::cueFinished() {
    if (m_session.state() == DrawState::Rolling)
        m_view.playCue(DrawCue::Rolling);
    if (m_session.state() == DrawState::ResultsShown)
        m_view.playCue(DrawCue::Results);
}
