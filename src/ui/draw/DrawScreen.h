#pragma once

#include "core/draw/DisplayMask.h"
#include "core/draw/DrawController.h"
#include "core/draw/DrawView.h"

#include "ui/common/EventPump.h"

#include <QFont>
#include <QHash>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>

class AudienceScreen;
class AutoLabel;
class WinnerCards;
class CuePlayer;
class PickBoard;
class PickSettle;
class PrizeStage;
class QAction;
class QLabel;
class QMenu;
class QTimer;
class ResultsCredits;

// The draw screen: a full-window display run in front of the audience.
// Space drives the draw, Esc toggles full screen, the right-click menu
// offers everything else. The flow lives in a DrawController; this window
// shows what it is told, times the rolling and the credits, plays the cues.
class DrawScreen : public QWidget, private DrawView {
    Q_OBJECT
public:
    explicit DrawScreen(Store& store, QWidget* parent = nullptr);
    ~DrawScreen() override;

    // Reads the display keys of the configuration and applies them.
    void loadScreenLayout();
    void toggleFullScreen();
    bool isFullScreenMode() const { return m_fullScreen; }

    // With a second screen chosen for the audience, the draw screen fills it
    // and the other windows keep to the operator's screen.
    AudienceScreen* audienceScreen() const { return m_audienceScreen; }

    // Shows every prize's winners scrolling up the screen.
    void showAllResults();
    // Back to the built-in background picture (the settings' "默认背景").
    void showDefaultBackground();

    // Reads an open verifiable draw from the data file (after it is opened).
    void resumeVerifiableDraw();
    // "公证抽奖…": makes the commitment if none is open and shows it.
    void openCommitment();
    // "公布抽奖证明…": writes the proof and ends the commitment.
    void publishProof();

    // While a list window stores entries (`source` names it) no round starts.
    void setListBusy(const QString& source, bool busy) { m_draw.setListBusy(source, busy); }
    // Winners were cleared or voided elsewhere: they leave the screen and the
    // prize with a free place is selected afresh (or the results show the
    // winners as they are now).
    void winnersChanged() { m_draw.winnersChanged(); }
    // True from the start of a round until its winners are recorded.
    bool roundRunning() const { return m_draw.roundRunning(); }
    // True while the stopped round's names slow down and land.
    bool settling() const;

    const DrawSession& session() const { return m_draw.session(); }
    DrawState state() const { return m_draw.state(); }
    CuePlayer* cuePlayer() const { return m_cues; }

Q_SIGNALS:
    void prizesWanted();
    void namesWanted();
    void settingsWanted();
    // The menu's "导出中奖名单": the participant list exports its winners.
    void exportWinnersWanted();
    void roundRunningChanged(bool running);
    // "恢复数据…" replaced the data: every list shown reads it afresh.
    void dataRestored();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the controller asks of the screen.
    void showReadyPrompt() override;
    void showPicks(const QStringList& picks, bool winners) override;
    void showStatus(const QString& text, bool centred) override;
    void showPrize(const Prize* prize) override;
    void showTitles(bool show) override;
    void showResults(const QString& text) override;
    void updateResults(const QString& text) override;
    void leaveResults() override;
    void setRolling(bool rolling) override;
    void setMenuState(bool canShowResults, bool canReturn) override;
    void playCue(DrawCue cue) override;
    void stopCue() override;
    bool ask(const QString& question, bool destructive) override;
    void tellError(const QString& text) override;
    void tellInfo(const QString& text) override;
    void tellMessage(const QString& text) override;
    void tellRoundRunning(bool running) override { Q_EMIT roundRunningChanged(running); }
    void keepAlive() override { m_pump(); }
    QString mainTitle() const override;

    Store& m_store;
    void buildControls();
    void buildMenu();
    void applyTitle(AutoLabel* label, const QString& prefix, int homeTop);
    void exportDrawLog();
    // Where picks may stand: below the titles, above the bottom bar, left of
    // the prize caption and picture.
    QRect pickArea() const;
    // Fits the status line between the clock and the hint (`centre`: centred
    // where it fits, else it keeps its place as far as it can).
    void placeStatusLine(bool centre);
    // Where the prize stands: the free area below the titles.
    QRect stageArea() const;
    // Beside the picks or above them, whichever lets `picks` stand larger;
    // chosen once a round (and again when the screen changes size).
    void placeStage(const QStringList& picks);
    // Picks as given, masked for the screen; `winners` in their own look.
    void showPickFrame(const QStringList& picks, bool winners);
    // The winners with photos as cards, when they have any (`shown`: masked).
    void showWinnerCards(const QStringList& picks, const QStringList& shown);
    void dropWinnerCards();
    void relayoutPicks();
    void placePoolCount();
    // The top that centres a label in the bottom bar.
    int barTop(const QWidget* label) const;
    void scrollResults();
    void placeOnAudienceScreen();
    // Lays the results out as credits inside the centre text, which keeps the
    // whole text and carries them up the screen.
    void buildCredits(const QString& text);
    void dropCredits();
    void playCueFile(const QString& filePart);
    void updateClock();
    void updateVerifyMenu();

    EventPump m_pump;
    DrawController m_draw;
    CuePlayer* m_cues = nullptr;
    bool m_fullScreen = false;
    bool m_shownOnce = false;
    bool m_startCueDue = false; // plays once the first frame is on the screen
    bool m_startCueQueued = false;
    QSize m_lastSize;
    QString m_appDir;

    QLabel* m_background = nullptr;
    AutoLabel* m_mainTitle = nullptr;
    AutoLabel* m_subTitle = nullptr;
    AutoLabel* m_lucky = nullptr;
    AutoLabel* m_prizeTitle = nullptr;
    QLabel* m_prizePicture = nullptr;
    QLabel* m_bottomBar = nullptr;
    AutoLabel* m_currentPrize = nullptr;
    AutoLabel* m_clock = nullptr;
    AutoLabel* m_tips = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_showResultsAction = nullptr;
    QAction* m_returnAction = nullptr;
    QAction* m_fullWindowAction = nullptr;
    QAction* m_verifyAction = nullptr;
    QAction* m_publishAction = nullptr;
    QTimer* m_rollTimer = nullptr;
    QTimer* m_scrollTimer = nullptr;
    std::unique_ptr<PickBoard> m_picks;
    QFont m_luckyFont; // the configured font of the centre text
    // The stage: the prize beside the picks, the pool's size while a round
    // runs, the winners' colour, what the audience may not read whole, and
    // the results' scrolling speed (pixels a second).
    std::unique_ptr<PrizeStage> m_stage;
    AutoLabel* m_poolCount = nullptr;
    QColor m_winnerColor = Qt::white;
    DisplayMask::Options m_mask;
    int m_scrollSpeed = 250;
    int m_scrollCarry = 0;               // thousandths of a pixel not yet scrolled
    ResultsCredits* m_credits = nullptr; // shown while the results are up
    bool m_stagePlaced = false;          // the prize's place is chosen for this round
    QStringList m_shownPicks;            // as on the screen (masked)
    PickSettle* m_settle = nullptr;
    AudienceScreen* m_audienceScreen = nullptr;
    std::unique_ptr<WinnerCards> m_cards;
    bool m_rollingShown = false; // the picks on the screen come from the rolling
};
