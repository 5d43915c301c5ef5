#pragma once

#include "core/draw/DrawSession.h"

#include <QSet>
#include <QString>

class DrawView;

// Runs the Space flow: takes key presses and menu commands, drives the draw
// session and tells the view what to show, which cue to play and what to ask.
// It holds no widget, so the whole flow is tested without a display.
class DrawController {
public:
    DrawController(Store& store, DrawView& view);

    // The step key (Space, or a remote's Page Down) as it arrives. A press
    // counts when the key is released, once per physical press: a press that
    // follows a release at the same moment is the key's own repeat (with or
    // without the repeat flag), and presses closer together than a hand makes
    // them are one. `timestamp` is the event's time in ms (0 when unknown:
    // then every press and release pair counts).
    void stepKeyPressed(bool autoRepeat, quint64 timestamp);
    void stepKeyReleased(bool autoRepeat, quint64 timestamp);

    // One counted press of Space.
    void step();
    // "第三步：开始抽奖" and "显示中奖名单".
    void selectCommand();
    // "返回抽奖界面".
    void returnCommand();
    // "重新开始抽奖".
    void restartCommand();
    // The rolling timer's tick.
    void tick();
    // A cue played to its end.
    void cueFinished();
    // Winners were cleared or voided elsewhere.
    void winnersChanged();
    // While a list window stores entries (`source` names it) no round starts.
    void setListBusy(const QString& source, bool busy);
    // No key and no menu command is taken now.
    bool busy() const { return m_session.busy() || !m_busyLists.isEmpty(); }

    // The verifiable draw was committed, confirmed or published: the status
    // line shows its code, or no longer.
    void verifyChanged();
    VerifiableSession& verifiable() { return m_session.verifiable(); }

    bool roundRunning() const { return m_roundRunning; }
    bool resultsView() const { return m_resultsView; }
    const DrawSession& session() const { return m_session; }
    DrawState state() const { return m_session.state(); }

    // Presses closer together than this are one press.
    static constexpr quint64 kShortestPress = 150;
    // A press this close after a release is the key's own repeat.
    static constexpr quint64 kRepeatGap = 15;

private:
    // `showNext`: a prize made ready shows its status line.
    void select(bool askWhenAllDrawn, bool showNext = true);
    // The next prize, selected at the stop, comes on the screen.
    void moveOn();
    void startRound();
    void stopRound();
    void showAllResults();
    void leaveResultsView();
    void setRoundRunning(bool running);
    void updateMenu();
    void showStatus(const QString& text, bool centred);
    KeepAlive keepAlive();

    Store& m_store;
    DrawView& m_view;
    DrawSession m_session;
    QSet<QString> m_busyLists;
    bool m_roundRunning = false;
    bool m_rolling = false;
    // A tick is picking the names to show; a Space came meanwhile.
    bool m_inTick = false;
    bool m_stopAfterTick = false;
    bool m_resultsView = false;
    bool m_canShowResults = true;
    // A round's winners are up: the status line names that round, and the
    // next Space brings the next prize on (it is already selected).
    bool m_showingRound = false;
    QString m_status;
    // Space: held down, the press that began the hold counts, when the last
    // release and the last counted step happened.
    bool m_spaceDown = false;
    bool m_holdCounts = false;
    bool m_haveRelease = false;
    quint64 m_lastRelease = 0;
    bool m_haveStep = false;
    quint64 m_lastStep = 0;
};
