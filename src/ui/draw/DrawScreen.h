#pragma once

#include "core/draw/DrawSession.h"

#include <QFont>
#include <QSet>
#include <QWidget>
#include <memory>

class AutoLabel;
class CuePlayer;
class PickBoard;
class QAction;
class QLabel;
class QMenu;
class QTimer;

// The draw screen: a full-window display run in front of the audience.
// Space drives the draw, Esc toggles full screen, the right-click menu
// offers everything else. The draw itself lives in a DrawSession; this
// window shows it, times it and plays its cues.
class DrawScreen : public QWidget {
    Q_OBJECT
public:
    explicit DrawScreen(Store& store, QWidget* parent = nullptr);
    ~DrawScreen() override;

    // Reads the display keys of the configuration and applies them.
    void loadScreenLayout();
    void toggleFullScreen();
    bool isFullScreenMode() const { return m_fullScreen; }

    // Shows every prize's winners scrolling up the screen.
    void showAllResults();

    // While a list window stores entries (`source` names it) no round starts.
    void setListBusy(const QString& source, bool busy);
    // A win was voided elsewhere: the prize with a free place is selected
    // afresh (or the results show the winners as they are now).
    void winnersChanged();
    // True from the start of a round until its winners are recorded.
    bool roundRunning() const { return m_roundRunning; }

    const DrawSession& session() const { return m_session; }
    DrawState state() const { return m_session.state(); }
    CuePlayer* cuePlayer() const { return m_cues; }

Q_SIGNALS:
    void prizesWanted();
    void namesWanted();
    void settingsWanted();
    // The menu's "导出中奖名单": the participant list exports its winners.
    void exportWinnersWanted();
    void roundRunningChanged(bool running);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Store& m_store;
    void buildControls();
    void buildMenu();
    void applyTitle(AutoLabel* label, const QString& prefix, int homeTop);
    void onSpace();
    void selectCurrentPrize(bool askWhenAllDrawn = true);
    void setRoundRunning(bool running);
    void exportDrawLog();
    void startRound();
    void stopRound();
    void rollOnce();
    // The picks of a round in the middle of the screen.
    void showPicks(const QStringList& picks);
    // Where picks may stand: below the titles, above the bottom bar, left of
    // the prize caption and picture.
    QRect pickArea() const;
    // A text on the status line, centred.
    void showStatus(const QString& text);
    // Fits the status line between the clock and the hint (`centre`: centred
    // where it fits, else it keeps its place as far as it can).
    void placeStatusLine(bool centre);
    // The top that centres a label in the bottom bar.
    int barTop(const QWidget* label) const;
    void showPrizeInfo();
    void askAndShowResults();
    void returnToDraw();
    // Out of the results by any way: scrolling off, the draw screen back.
    void leaveResultsView();
    void restartDraw();
    void scrollResults();
    void centreReadyPrompt();
    void showTitles(bool show);
    void playCue(const QString& filePart);
    void onCueCompleted();
    void updateClock();

    DrawSession m_session;
    CuePlayer* m_cues = nullptr;
    bool m_fullScreen = false;
    bool m_shownOnce = false;
    bool m_startCueDue = false; // plays once the first frame is on the screen
    bool m_startCueQueued = false;
    bool m_resultsView = false; // the results are on the screen
    QSize m_lastSize;
    QString m_appDir;
    QSet<QString> m_busyLists;
    bool m_roundRunning = false;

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
    QTimer* m_rollTimer = nullptr;
    QTimer* m_scrollTimer = nullptr;
    std::unique_ptr<PickBoard> m_picks;
    QFont m_luckyFont; // the configured font of the centre text
};
