#pragma once

#include <QStringList>
#include <QWidget>

class AutoLabel;
class CuePlayer;
class QAction;
class QLabel;
class QMenu;
class QTimer;

// The state of the draw screen.
enum class DrawState : quint8 { Idle = 0, Rolling = 1, Ready = 2, AllDrawn = 3, ResultsShown = 4 };

// The draw screen: a full-window display run in front of the audience.
// Space drives the draw, Esc toggles full screen, the right-click menu
// offers everything else.
class TFrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    // Reads the display keys of the configuration and applies them.
    void LoadScreenLayout();
    void ToggleFullScreen();
    bool IsFullScreenMode() const { return FFullScreen; }

    // Draw engine.
    void SelectCurrentPrize();
    void ShowAllResults();
    DrawState State() const { return FState; }
    // Rolling ticks that have shown a set of picks since the window was made.
    int TickCount() const { return FTickCount; }

    // Sound cues.
    void PlayStartupCue();
    void PlayRollingCue();
    void PlayStopCue();
    void PlayResultsCue();
    CuePlayer* MediaPlayer1 = nullptr;

    // Controls (kept public, like the designer's fields, so tests can see them).
    QLabel* imgBg = nullptr;
    AutoLabel* lblMainTitle = nullptr;
    AutoLabel* lblSubTitle = nullptr;
    AutoLabel* lblLucky = nullptr;
    AutoLabel* lblPrizeTitle = nullptr;
    QLabel* imgPrizePic = nullptr;
    QLabel* imgBottom = nullptr;
    AutoLabel* lblCurrentPrize = nullptr;
    AutoLabel* lblTime = nullptr;
    AutoLabel* lblTips = nullptr;
    QMenu* pmMain = nullptr;
    QAction* NPrize = nullptr;
    QAction* NName = nullptr;
    QAction* NOpenPrizeTask = nullptr;
    QAction* NShowLuckyName = nullptr;
    QAction* NReturnBack = nullptr;
    QAction* NExportLucky = nullptr;
    QAction* NPrizeAgain = nullptr;
    QAction* NFullWindow = nullptr;
    QAction* NSetting = nullptr;
    QAction* NCloseAll = nullptr;
    QTimer* tmrPreview = nullptr;
    QTimer* tmrLucky = nullptr;
    QTimer* tmrTime = nullptr;
    QTimer* tmrClearMemory = nullptr;

    // Current prize and round, as SelectCurrentPrize left them.
    QString FAppDir;
    QString FPrizeSort;
    QString FCurPrizeID;
    QString FCurTitle;
    QString FCurPrizeTitle;
    QString FCurPicName;
    int FAllNum = 0;
    int FHadNum = 0;
    int FRemainNum = 0;
    int FPerNum = 0;
    int FRoundNum = 0;
    int FTotalRounds = 0;
    int FCurRound = 0;
    bool FNoRepeat = true;
    QStringList FCandidates;
    QStringList FRoundPicks;
    QStringList FSqlLines;

    // Menu handlers.
    void NShowLuckyNameClick();
    void NReturnBackClick();
    void NExportLuckyClick();
    void NPrizeAgainClick();
    void NOpenPrizeTaskClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormKeyDown(int key);
    void FormShow();
    void BuildControls();
    void BuildMenu();
    void ApplyTitle(AutoLabel* label, const QString& prefix, const QString& defaultTitle,
                    const QString& defaultColor, int defaultSize, int homeTop);
    void StartRound();
    void StopRound();
    void LoadCandidatePool();
    void ShowPrizeInfo();
    void CommitWinner(const QString& text);
    QString StatusLineText() const;
    void CentreLucky();
    void ShowTitles(bool show);
    void PlayCue(const QString& filePart);
    void MediaPlayer1Notify();
    void tmrPreviewTimer();
    void tmrLuckyTimer();
    void tmrTimeTimer();
    void tmrClearMemoryTimer();
    void imgBgDblClick();
    void lblLuckyMouseUp();
    void lblLuckyMouseLeave();
    bool CheckPrizeSort(const QString& value);

    DrawState FState = DrawState::Idle;
    bool FFullScreen = false;
    bool FShownOnce = false;
    // Set while a loop of the draw runs (pool load, pick building, commit,
    // results text): Space presses that arrive meanwhile are not acted on.
    bool FBusy = false;
    // True once a tick of the running round has shown a complete set of
    // picks; a stop commits only such picks, never those of an earlier round.
    bool FPicksValid = false;
    int FDistinctCandidates = 0;
    int FTickCount = 0;
    QSize FLastSize;
};
