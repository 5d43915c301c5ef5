/*
 * The full-screen draw form: labels over background images, a right-click menu, layout and colours
 * read from the config file, and a draw run as a state machine on Space and timers. In Idle or
 * AllDrawn, Space selects the first unfinished prize from vb_Prize_HadNum. In Ready it loads a
 * shuffled pool from tb_Name and starts the 100 ms preview tick, which keeps re-drawing distinct
 * texts for the round. In Rolling it writes each shown pick's PrizeID and selects again. FBusy,
 * held by BusyScope around loops that pump events, blocks ticks, Space and the menu meanwhile.
 */
#include "app/ufrmMain.h"

#include "app/AppForms.h"
#include "app/ClearMemoryHelper.h"
#include "app/CuePlayer.h"
#include "app/GlobalHelper.h"
#include "config/ColorText.h"
#include "config/IniHelper.h"
#include "data/LuckyHelper.h"
#include "data/SqliteHelper.h"
#include "util/AppError.h"
#include "util/AppPaths.h"
#include "util/AutoLabel.h"
#include "util/RandomSource.h"
#include "util/TextUtil.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QProxyStyle>
#include <QScreen>
#include <QSet>
#include <QTime>
#include <QTimer>
#include <cmath>

namespace {

// Centre text at start and whenever CentreLucky resets it.
const QString kReadyPrompt = QStringLiteral("请按空格键开始抽奖");
// Asked by SelectCurrentPrize when no prize has places left; the second question is asked on Space
// while results are already shown.
const QString kAllDrawnQuestion = QStringLiteral("已经抽奖完毕，是否显示所有抽奖结果？");
const QString kShowAgainQuestion = QStringLiteral("已经抽奖完毕，是否显示抽奖结果？");
// 26 copies of U+00A8 make the rule under the results heading.
const QString kSeparator = QString(26, QChar(0x00A8));
// The background fills everything above this bar; the status line, clock and tips are centred
// vertically inside it.
constexpr int kBottomBarHeight = 45;
constexpr int kPrizePicWidth = 325;
constexpr int kPrizePicHeight = 268;
constexpr int kPrizeRightMargin = 40; // prize caption and picture: distance from the right edge
// Top of the prize caption; the picture starts 40 px lower until ShowPrizeInfo places it under the
// caption.
constexpr int kPrizeTop = 150;

// Reads from the main section of the config file, giving def when the key is absent.
QString ini(const QString& key, const QString& def) {
    return IniReadString(kMainSection, key, def, kConfigFile);
}
int iniInt(const QString& key, int def) { return IniReadInteger(kMainSection, key, def, kConfigFile); }

QColor iniColor(const QString& key, const QString& def) {
    qint32 value = 0;
    if (!ColorText::FromText(ini(key, def), &value))
        ColorText::FromText(def, &value); // an unreadable colour keeps the default look
    return ColorText::ToQColor(value);
}

// Keeps the screen repainting during long loops without paying for an event
// round on every single item.
class EventPump {
public:
    // The timer starts with the pump, so the first event round comes 15 ms after construction, not
    // on the first call.
    EventPump() { m_timer.start(); }
    void operator()() {
        // Events run at most about every 15 ms however often this is called: a 150 ms loop over
        // 10000 items runs about 10 event rounds.
        if (m_timer.elapsed() >= 15) {
            QCoreApplication::processEvents();
            m_timer.restart();
        }
    }

private:
    QElapsedTimer m_timer;
};

// Sets the flag for the scope's lifetime and restores the previous value rather than false, so a
// nested scope leaves FBusy set until the outermost one ends.
struct BusyScope {
    explicit BusyScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~BusyScope() { m_flag = m_old; }
    bool& m_flag;
    bool m_old;
};

AutoLabel* makeLabel(QWidget* parent, const QString& name, const QString& text,
                     const QColor& color, const QFont& font) {
    auto* l = new AutoLabel(parent);
    l->setObjectName(name);
    l->setFont(font);
    l->setTextColor(color);
    l->setRawText(text);
    return l;
}

QFont makeFont(const QString& family, int points, bool bold = false) {
    QFont f(family);
    // QFont rejects a zero or negative point size, which a config value could supply, so it is
    // raised to 1.
    f.setPointSize(points > 0 ? points : 1);
    f.setBold(bold);
    return f;
}

// The pop-up menu shows its icons at their full 28 x 28 pixels.
class MenuIconStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        // Only the small icon size, which menu items use, is changed; every other metric comes
        // from the base style.
        if (metric == PM_SmallIconSize)
            return 28;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// A pixel size does not follow the screen's DPI; the bottom-bar labels and the prize caption use
// it.
QFont pixelFont(const QString& family, int pixels) {
    QFont f(family);
    f.setPixelSize(pixels);
    return f;
}

} // namespace

TFrmMain::TFrmMain(QWidget* parent) : QWidget(parent) {
    InitResources();
    setObjectName(QStringLiteral("frmMain"));
    // The form takes the primary screen's size before BuildControls, because every control is
    // placed from width() and height().
    QScreen* screen = QGuiApplication::primaryScreen();
    resize(screen->geometry().size());
    setWindowTitle(QStringLiteral("Quorva抽奖软件") + QLatin1Char(' ') +
                   QStringLiteral("V20160406"));
    // In Idle the first Space selects a prize; nothing has been queried yet.
    FState = DrawState::Idle;
    FAppDir = ProgramFolder();
    setFocusPolicy(Qt::StrongFocus);
    BuildControls();
    BuildMenu();

    MediaPlayer1 = new CuePlayer(this);
    connect(MediaPlayer1, &CuePlayer::Completed, this, &TFrmMain::MediaPlayer1Notify);

    tmrPreview = new QTimer(this);
    tmrPreview->setInterval(100);
    // The preview tick goes through RunUserAction like the other draw commands; the scroll, clock
    // and memory timers connect directly.
    connect(tmrPreview, &QTimer::timeout, this, [this] { RunUserAction([this] { tmrPreviewTimer(); }); });
    tmrLucky = new QTimer(this);
    // One pixel every 20 ms: the results scroll at about 50 px per second.
    tmrLucky->setInterval(20);
    connect(tmrLucky, &QTimer::timeout, this, &TFrmMain::tmrLuckyTimer);
    tmrTime = new QTimer(this);
    tmrTime->setInterval(1000);
    connect(tmrTime, &QTimer::timeout, this, &TFrmMain::tmrTimeTimer);
    // Only the clock and the memory trim run from the start; preview and scroll timers start with
    // the draw.
    tmrTime->start();
    tmrClearMemory = new QTimer(this);
    tmrClearMemory->setInterval(5000);
    connect(tmrClearMemory, &QTimer::timeout, this, &TFrmMain::tmrClearMemoryTimer);
    tmrClearMemory->start();
    // Recorded after the controls are placed so the first resizeEvent can scale positions from
    // this size.
    FLastSize = size();
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::BuildControls() {
    const int w = width();
    const int h = height();

    imgBg = new QLabel(this);
    imgBg->setObjectName(QStringLiteral("imgBg"));
    imgBg->setScaledContents(true);
    imgBg->setPixmap(QPixmap(QStringLiteral(":/images/background.jpg")));
    // The background covers all but the bottom bar.
    imgBg->setGeometry(0, 0, w, h - kBottomBarHeight);

    lblLucky = makeLabel(this, QStringLiteral("lblLucky"), kReadyPrompt, Qt::yellow,
                         makeFont(QStringLiteral("Tahoma"), 35));
    lblLucky->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Centred from the label's current size; LoadScreenLayout changes the font later without
    // moving it.
    lblLucky->move((w - lblLucky->width()) / 2, (h - lblLucky->height()) / 2);
    lblLucky->hide();

    lblMainTitle = makeLabel(this, QStringLiteral("lblMainTitle"), QStringLiteral("Quorva抽奖软件"),
                             Qt::white, makeFont(QStringLiteral("Tahoma"), 35, true));
    lblMainTitle->hide();
    lblSubTitle = makeLabel(this, QStringLiteral("lblSubTitle"), QStringLiteral("抽奖仪式"),
                            Qt::yellow, makeFont(QStringLiteral("Tahoma"), 25, true));
    lblSubTitle->hide();

    lblPrizeTitle = makeLabel(this, QStringLiteral("lblPrizeTitle"), QString(), Qt::yellow,
                              pixelFont(QStringLiteral("Tekton Pro"), 23));
    // The caption's left edge is w - 325 - 40; on a 1920 px screen that is 1555.
    lblPrizeTitle->move(w - kPrizePicWidth - kPrizeRightMargin, kPrizeTop);
    imgPrizePic = new QLabel(this);
    imgPrizePic->setObjectName(QStringLiteral("imgPrizePic"));
    imgPrizePic->setScaledContents(true);
    imgPrizePic->setGeometry(w - kPrizePicWidth - kPrizeRightMargin, kPrizeTop + 40,
                             kPrizePicWidth, kPrizePicHeight);

    // The bottom bar lies in front of the centre text.
    imgBottom = new QLabel(this);
    imgBottom->setObjectName(QStringLiteral("imgBottom"));
    imgBottom->setScaledContents(true);
    imgBottom->setPixmap(QPixmap(QStringLiteral(":/images/bottom.png")));
    imgBottom->setGeometry(0, h - kBottomBarHeight, w, kBottomBarHeight);

    lblCurrentPrize = makeLabel(this, QStringLiteral("lblCurrentPrize"),
                                QStringLiteral("Quorva抽奖软件"), Qt::yellow,
                                pixelFont(QStringLiteral("Tahoma"), 22));
    // Vertically centred in the bar: a 27 px label sits at h - 45 + 9.
    lblCurrentPrize->move((w - lblCurrentPrize->width()) / 2,
                          h - kBottomBarHeight + (kBottomBarHeight - lblCurrentPrize->height()) / 2);
    lblTime = makeLabel(this, QStringLiteral("lblTime"), QStringLiteral("00:00:00"), Qt::white,
                        pixelFont(QStringLiteral("Tahoma"), 20));
    lblTips = makeLabel(this, QStringLiteral("lblTips"), QStringLiteral("所有功能尽在右键菜单中"),
                        Qt::white, pixelFont(QStringLiteral("Tahoma"), 20));

    // These widgets route their events through eventFilter: a double click on any of them toggles
    // full screen, and lblLucky also reports release and leave.
    for (QWidget* wdg : {static_cast<QWidget*>(imgBg), static_cast<QWidget*>(lblLucky),
                         static_cast<QWidget*>(lblMainTitle), static_cast<QWidget*>(lblSubTitle),
                         static_cast<QWidget*>(imgPrizePic)})
        wdg->installEventFilter(this);
    lblLucky->setMouseTracking(true);
    lblLucky->setAttribute(Qt::WA_Hover);
}

void TFrmMain::BuildMenu() {
    pmMain = new QMenu(this);
    pmMain->setObjectName(QStringLiteral("pmMain"));
    QFont menuFont = pmMain->font();
    menuFont.setPointSize(11);
    pmMain->setFont(menuFont);
    // QWidget::setStyle does not take ownership, so the style is parented to the menu and deleted
    // with it.
    auto* menuStyle = new MenuIconStyle;
    menuStyle->setParent(pmMain);
    pmMain->setStyle(menuStyle);
    auto add = [this](const QString& name, const QString& caption, const QString& icon) {
        // Icons come from the resource path :/icons/<name>.png.
        QAction* a = pmMain->addAction(QIcon(QStringLiteral(":/icons/") + icon + ".png"), caption);
        a->setObjectName(name);
        return a;
    };
    NPrize = add(QStringLiteral("NPrize"), QStringLiteral("第一步：设置奖项"), QStringLiteral("prize"));
    NName = add(QStringLiteral("NName"), QStringLiteral("第二步：设置名单 "), QStringLiteral("names"));
    NOpenPrizeTask = add(QStringLiteral("NOpenPrizeTask"), QStringLiteral("第三步：开始抽奖"),
                         QStringLiteral("start"));
    pmMain->addSeparator();
    NShowLuckyName = add(QStringLiteral("NShowLuckyName"), QStringLiteral("显示中奖名单"),
                         QStringLiteral("results"));
    NReturnBack = add(QStringLiteral("NReturnBack"), QStringLiteral("返回抽奖界面"),
                      QStringLiteral("back"));
    // Return only makes sense once ShowAllResults has replaced the draw view; it enables this.
    NReturnBack->setEnabled(false);
    NExportLucky = add(QStringLiteral("NExportLucky"), QStringLiteral("导出中奖名单"),
                       QStringLiteral("export"));
    NPrizeAgain = add(QStringLiteral("NPrizeAgain"), QStringLiteral("重新开始抽奖"),
                      QStringLiteral("restart"));
    pmMain->addSeparator();
    NFullWindow = add(QStringLiteral("NFullWindow"), QStringLiteral("进入全屏显示 (&ESC)"),
                      QStringLiteral("fullscreen"));
    NSetting = add(QStringLiteral("NSetting"), QStringLiteral("系统设置"), QStringLiteral("settings"));
    pmMain->addSeparator();
    NCloseAll = add(QStringLiteral("NCloseAll"), QStringLiteral("退出程序"), QStringLiteral("exit"));

    // The three setting windows open non-modal straight from the menu, without RunUserAction.
    connect(NPrize, &QAction::triggered, this, [] { ShowNonModal(Windows().prize); });
    connect(NName, &QAction::triggered, this, [] { ShowNonModal(Windows().name); });
    connect(NSetting, &QAction::triggered, this, [] { ShowNonModal(Windows().setting); });
    connect(NOpenPrizeTask, &QAction::triggered, this,
            [this] { RunUserAction([this] { NOpenPrizeTaskClick(); }); });
    connect(NShowLuckyName, &QAction::triggered, this,
            [this] { RunUserAction([this] { NShowLuckyNameClick(); }); });
    connect(NReturnBack, &QAction::triggered, this, [this] { NReturnBackClick(); });
    connect(NExportLucky, &QAction::triggered, this,
            [this] { RunUserAction([this] { NExportLuckyClick(); }); });
    connect(NPrizeAgain, &QAction::triggered, this,
            [this] { RunUserAction([this] { NPrizeAgainClick(); }); });
    connect(NFullWindow, &QAction::triggered, this, &TFrmMain::ToggleFullScreen);
    connect(NCloseAll, &QAction::triggered, this, [] { QApplication::quit(); });
}

void TFrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // setWindowFlags in ToggleFullScreen hides the form and show() shows it again, so later show
    // events must not reload the layout or replay the startup cue.
    if (!FShownOnce) {
        FShownOnce = true;
        RunUserAction([this] { FormShow(); });
    }
}

void TFrmMain::FormShow() {
    LoadScreenLayout();
    PlayStartupCue();
}

void TFrmMain::ApplyTitle(AutoLabel* label, const QString& prefix, const QString& defaultTitle,
                          const QString& defaultColor, int defaultSize, int homeTop) {
    // Keys are the prefix plus Top, Bottom, Left, Right, Font, FontSize and FontColor; the offsets
    // default to 0.
    const QString title = ini(prefix, defaultTitle);
    const int top = iniInt(prefix + QStringLiteral("Top"), 0);
    const int bottom = iniInt(prefix + QStringLiteral("Bottom"), 0);
    const int left = iniInt(prefix + QStringLiteral("Left"), 0);
    const int right = iniInt(prefix + QStringLiteral("Right"), 0);
    const QString font = ini(prefix + QStringLiteral("Font"), QStringLiteral("Tahoma"));
    const int size = iniInt(prefix + QStringLiteral("FontSize"), defaultSize);
    const QColor color = iniColor(prefix + QStringLiteral("FontColor"), defaultColor);

    label->setRawText(title);
    label->setFont(makeFont(font, size, true));
    label->setTextColor(color);
    label->adjustSize(); // the width is taken after text and font are set
    // Centred against the screen's width, not the form's.
    const int screenWidth = screen()->geometry().width();
    // x = (screen - label) / 2 + Left - Right and y = homeTop + Top - Bottom: a 600 px label on a
    // 1920 px screen with Left 20 lands at 680; the main title with Top 10 lands at y 75.
    label->move((screenWidth - label->width()) / 2 + left - right, top + homeTop - bottom);
    label->show();
}

void TFrmMain::LoadScreenLayout() {
    // A background named in the config is loaded from the Data background folder; an empty name, a
    // missing file or an unreadable image keeps the built-in one.
    const QString background = ini(QStringLiteral("BackgroundPic"), QString());
    const QString path = FAppDir + QStringLiteral("/Data/背景图片/") + background;
    if (!background.isEmpty() && QFileInfo(path).isFile()) {
        QPixmap pic(path);
        if (!pic.isNull())
            imgBg->setPixmap(pic);
    }
    // Home tops are 65 px for the main title and 123 px for the subtitle.
    ApplyTitle(lblMainTitle, QStringLiteral("MainTitle"), QStringLiteral("Quorva抽奖软件"),
               QStringLiteral("clWhite"), 35, 65);
    ApplyTitle(lblSubTitle, QStringLiteral("SubTitle"), QStringLiteral("抽奖仪式"),
               QStringLiteral("clYellow"), 25, 123);

    const QString luckyFont = ini(QStringLiteral("LuckyFont"), QStringLiteral("Tahoma"));
    const int luckySize = iniInt(QStringLiteral("LuckyFontSize"), 35);
    lblLucky->setFont(makeFont(luckyFont, luckySize));
    lblLucky->setTextColor(iniColor(QStringLiteral("LuckyFontColor"), QStringLiteral("clYellow")));
    // Resized to the new font but not moved: the next tick or CentreLucky places it.
    lblLucky->adjustSize();
    lblLucky->show();

    // Defaults to true: people who already won are left out of the pool.
    FNoRepeat = IniReadBool(kMainSection, QStringLiteral("NotAllowRepeat"), true, kConfigFile);
}

void TFrmMain::ToggleFullScreen() {
    const QRect screenRect = screen()->geometry();
    if (!FFullScreen) {
        FFullScreen = true;
        // Changing window flags hides the window in Qt, so show() or showMaximized() must follow
        // in both branches.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setWindowState(Qt::WindowNoState); // not maximised: the whole screen, panels included
        setGeometry(screenRect);
        show();
        NFullWindow->setText(QStringLiteral("退出全屏显示(&ESC)"));
    } else {
        FFullScreen = false;
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        showMaximized();
        NFullWindow->setText(QStringLiteral("进入全屏显示(&ESC)"));
    }
    // Keyboard focus is taken back so Space and Esc keep reaching keyPressEvent after the window
    // is recreated.
    activateWindow();
    setFocus();
}

void TFrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    const QSize old = FLastSize;
    FLastSize = size();
    imgBg->setGeometry(0, 0, w, h - kBottomBarHeight);
    imgBottom->setGeometry(0, h - kBottomBarHeight, w, kBottomBarHeight);
    auto barTop = [h](QWidget* l) { return h - kBottomBarHeight + (kBottomBarHeight - l->height()) / 2; };
    // The clock keeps 10 px from the left edge and the tips 10 px from the right, both centred in
    // the bar.
    lblTime->move(10, barTop(lblTime));
    lblTips->move(w - lblTips->width() - 10, barTop(lblTips));
    // Positions are scaled only from a real earlier size that differs; from 1920 to 1280 wide,
    // lblLucky at x 600 moves to 400 and the prize caption and picture move 640 px left.
    if (old.isValid() && old.width() > 0 && old.height() > 0 && old != size()) {
        // The status line keeps its place relative to the width, the centre
        // text relative to the window's size, the prize caption and picture
        // their distance from the right edge.
        lblCurrentPrize->move(lblCurrentPrize->x() * w / old.width(), barTop(lblCurrentPrize));
        lblLucky->move(lblLucky->x() * w / old.width(), lblLucky->y() * h / old.height());
        const int shift = w - old.width();
        lblPrizeTitle->move(lblPrizeTitle->x() + shift, lblPrizeTitle->y());
        imgPrizePic->move(imgPrizePic->x() + shift, imgPrizePic->y());
    } else {
        // Without a usable old size only the vertical place in the bar is refreshed.
        lblCurrentPrize->move(lblCurrentPrize->x(), barTop(lblCurrentPrize));
    }
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    // The double click is consumed here, whichever filtered widget got it.
    if (event->type() == QEvent::MouseButtonDblClick) {
        imgBgDblClick();
        return true;
    }
    if (watched == lblLucky) {
        if (event->type() == QEvent::MouseButtonRelease)
            lblLuckyMouseUp();
        else if (event->type() == QEvent::Leave)
            lblLuckyMouseLeave();
    }
    // Release and leave on lblLucky are still passed on after handling.
    return QWidget::eventFilter(watched, event);
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    QApplication::quit(); // closing the draw screen ends the program
}

// A click on the scrolling results pauses them; leaving the text resumes.
void TFrmMain::lblLuckyMouseUp() {
    if (FState == DrawState::ResultsShown)
        tmrLucky->stop();
}

void TFrmMain::lblLuckyMouseLeave() {
    if (FState == DrawState::ResultsShown)
        tmrLucky->start();
}

void TFrmMain::imgBgDblClick() { ToggleFullScreen(); }

void TFrmMain::contextMenuEvent(QContextMenuEvent* event) {
    // Pop-ups are refused rather than queued, so a command can't start midway through a draw loop.
    if (FBusy)
        return; // no menu command while a loop of the draw is running
    pmMain->popup(event->globalPos());
}

void TFrmMain::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Only Esc and Space are taken; every other key goes to the base class.
    if (key == Qt::Key_Escape || key == Qt::Key_Space) {
        RunUserAction([this, key] { FormKeyDown(key); });
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFrmMain::FormKeyDown(int key) {
    // Esc falls through to the next check, which returns because the key is not Space.
    if (key == Qt::Key_Escape)
        ToggleFullScreen();
    // Space is ignored while a pumping loop holds FBusy, so a second press can't start or stop a
    // round mid-loop.
    if (key != Qt::Key_Space || FBusy)
        return;
    switch (FState) {
    case DrawState::Ready:
        StartRound();
        break;
    case DrawState::Rolling:
        StopRound();
        break;
    // Results are on screen: scrolling continues, and yes rebuilds and shows the list again; no
    // leaves the state unchanged.
    case DrawState::ResultsShown:
        tmrPreview->stop();
        if (AskYesNo(kShowAgainQuestion))
            ShowAllResults();
        break;
    // Both select afresh; in AllDrawn that asks again whether to show all results.
    case DrawState::Idle:
    case DrawState::AllDrawn:
        SelectCurrentPrize();
        break;
    }
}

bool TFrmMain::CheckPrizeSort(const QString& value) {
    // The value ends the prize query's ORDER BY line, so only a direction may
    // stand there; anything else could change the statement.
    const QString v = AsciiLower(value);
    // Case does not matter, so DESC passes; an empty value leaves the ORDER BY without a
    // direction, which SQL sorts ascending.
    if (v.isEmpty() || v == QLatin1String("asc") || v == QLatin1String("desc"))
        return true;
    ShowError(QStringLiteral("配置文件 Data/Config.ini 中 [Main] 节的 PrizeSort 值“") + value +
              QStringLiteral("”无效：只能是 asc 或 desc。请在“设置奖项”中重新选择抽奖顺序。"));
    return false;
}

void TFrmMain::SelectCurrentPrize() {
    // Re-read on every selection so a change in the prize settings applies to the next prize.
    FPrizeSort = ini(QStringLiteral("PrizeSort"), QStringLiteral("asc"));
    if (!CheckPrizeSort(FPrizeSort)) {
        // The figures of a prize selected earlier may be out of date (a round
        // was just recorded): the next Space must select afresh, never start
        // another round of a prize that may be complete.
        if (FState == DrawState::Ready)
            FState = DrawState::Idle;
        return;
    }
    FSqlLines.clear();
    // The first prize, by Sort in the configured direction, whose places are not all drawn.
    FSqlLines << QStringLiteral(" select * ") << QStringLiteral(" from vb_Prize_HadNum ")
              << QStringLiteral(" where AllNum > HadNum ")
              << QStringLiteral(" order by Sort ") + FPrizeSort << QStringLiteral(" limit 1 ");
    QueryResult r = QueryTable(JoinSqlLines(FSqlLines), kDatabaseFile);
    if (!r.Eof()) {
        // A prize waits: the next Space starts its round, and the results command is off until
        // every prize is done.
        FState = DrawState::Ready;
        NShowLuckyName->setEnabled(false);
        FCurPrizeID = r.FieldAsString(QStringLiteral("id"));
        FCurTitle = r.FieldAsString(QStringLiteral("Title"));
        FCurPrizeTitle = r.FieldAsString(QStringLiteral("PrizeTitle"));
        FCurPicName = r.FieldAsString(QStringLiteral("PicName"));
        FAllNum = r.FieldAsString(QStringLiteral("AllNum")).toInt();
        FHadNum = r.FieldAsString(QStringLiteral("HadNum")).toInt();
        FPerNum = r.FieldAsString(QStringLiteral("PerNum")).toInt();
        FRemainNum = FAllNum - FHadNum;
        // AllNum 10, HadNum 4, PerNum 3 gives 6 left and a round of 3; with HadNum 9 only 1 is
        // left, so the round is 1.
        FRoundNum = FRemainNum < FPerNum ? FRemainNum : FPerNum;
        // A prize stored by another client with no per-round count would
        // divide by zero; it is drawn one winner at a time instead.
        const int per = FPerNum > 0 ? FPerNum : 1;
        if (FPerNum <= 0)
            FRoundNum = FRemainNum < 1 ? FRemainNum : 1;
        // Same example: ceil(10 / 3) = 4 rounds in all, current round 4 / 3 + 1 = 2; with PerNum 0
        // the total is AllNum, one per round.
        FTotalRounds = int(std::ceil(double(FAllNum) / double(per)));
        FCurRound = FHadNum / per + 1;
        lblCurrentPrize->setRawText(StatusLineText());
        // Re-centred because the text length changed.
        lblCurrentPrize->move((width() - lblCurrentPrize->width()) / 2, lblCurrentPrize->y());
        ShowTitles(true);
        return;
    }
    // Nothing left to draw: the caption and picture of the last prize are cleared.
    FState = DrawState::AllDrawn;
    NShowLuckyName->setEnabled(true);
    FRoundNum = 0;
    lblPrizeTitle->setRawText(QString());
    imgPrizePic->clear();
    if (AskYesNo(kAllDrawnQuestion)) {
        // Set before ShowAllResults so the music and the Space handling treat the screen as
        // results.
        FState = DrawState::ResultsShown;
        ShowAllResults();
    }
}

QString TFrmMain::StatusLineText() const {
    // Uses the figures SelectCurrentPrize just set, so the round size is the one at selection,
    // before any tick lowers it.
    return QStringLiteral("准备抽取 ") + FCurTitle + QStringLiteral("，") +
           QStringLiteral("本轮抽取 ") + QString::number(FRoundNum) + QStringLiteral(" 名") +
           QStringLiteral("（第") + QString::number(FCurRound) + QStringLiteral("轮 / 总") +
           QString::number(FTotalRounds) + QStringLiteral("轮，") + QStringLiteral("已抽") +
           QString::number(FHadNum) + QStringLiteral("名 / 共 ") + QString::number(FAllNum) +
           QStringLiteral("名）");
}

void TFrmMain::ShowTitles(bool show) {
    lblMainTitle->setVisible(show);
    lblSubTitle->setVisible(show);
    lblCurrentPrize->setVisible(show);
}

void TFrmMain::StartRound() {
    QString status = lblCurrentPrize->rawText();
    // Only the first occurrence of the leading 'preparing' word is turned into 'in progress'; a
    // status text without it is kept as it is.
    const int at = status.indexOf(QStringLiteral("准备"));
    if (at >= 0)
        status.replace(at, 2, QStringLiteral("正在"));
    lblCurrentPrize->setRawText(status); // not re-centred
    FState = DrawState::Rolling;
    // No tick has drawn yet, so a Space before the first 100 ms tick commits nobody.
    FPicksValid = false;
    PlayRollingCue();
    // The pool is loaded before the timer starts, so the first tick already finds candidates.
    LoadCandidatePool();
    tmrPreview->start();
    ShowPrizeInfo();
}

void TFrmMain::LoadCandidatePool() {
    BusyScope busy(FBusy);
    FSqlLines.clear();
    FSqlLines << QStringLiteral(" select * ") << QStringLiteral(" from tb_Name ");
    // With no-repeat, anyone holding a PrizeID, i.e. a winner, stays out of the pool.
    if (FNoRepeat)
        FSqlLines << QStringLiteral(" where PrizeID is null or PrizeID = '' ");
    // SQLite's random() shuffles the pool on every round start.
    FSqlLines << QStringLiteral(" order by random() ");
    QueryResult r = QueryTable(JoinSqlLines(FSqlLines), kDatabaseFile);
    FCandidates.clear();
    FCandidates.reserve(r.RowCount());
    EventPump pump;
    for (; !r.Eof(); r.Next()) {
        pump();
        FCandidates << r.FieldAsString(QStringLiteral("Title"));
    }
    FDistinctCandidates = -1; // counted only if picking ever stalls on repeated texts
}

void TFrmMain::tmrPreviewTimer() {
    // A tick that arrives while another pumping loop runs, including this one's own pumped events,
    // is skipped.
    if (FBusy)
        return; // a tick is still building its picks, or another loop runs
    FRoundPicks.clear();
    // An empty pool or a complete prize stops the preview, leaving the last picks on screen.
    if (FCandidates.isEmpty() || FAllNum == FHadNum) {
        tmrPreview->stop();
        return;
    }
    // A round can't be larger than the pool: 2 candidates cut a round of 5 to 2.
    if (FCandidates.size() < FRoundNum)
        FRoundNum = int(FCandidates.size());
    // Once a stall has counted the distinct texts, the round stays capped at that count for later
    // ticks.
    if (FDistinctCandidates >= 0 && FDistinctCandidates < FRoundNum)
        FRoundNum = FDistinctCandidates;
    {
        BusyScope busy(FBusy);
        EventPump pump;
        QSet<QString> picked;
        qint64 draws = 0;
        // The retry budget covers the whole tick: a pool of 200 allows 11000 draws before distinct
        // texts are counted.
        const qint64 patience = 50 * qint64(FCandidates.size()) + 1000;
        for (int i = 0; i < FRoundNum; ++i) {
            pump();
            const QString* pick;
            do {
                pick = &FCandidates[RandomSource::Index(int(FCandidates.size()))];
                if (++draws > patience && FDistinctCandidates < 0) {
                    // The pool holds one text several times (changed outside the
                    // program): never pick more texts than it has distinct ones.
                    FDistinctCandidates = int(QSet<QString>(FCandidates.begin(), FCandidates.end()).size());
                    if (FDistinctCandidates < FRoundNum)
                        FRoundNum = FDistinctCandidates;
                }
            } while (picked.contains(*pick) && i < FRoundNum);
            if (i >= FRoundNum)
                break;
            picked.insert(*pick);
            FRoundPicks << *pick;
        }
    }
    // Picks count only if the draw is still rolling after the loop, so a state change during the
    // pumped events leaves nothing for StopRound to commit.
    FPicksValid = FState == DrawState::Rolling;
    ++FTickCount;
    QString text;
    for (const QString& p : FRoundPicks)
        text += p + QStringLiteral("\r\n");
    lblLucky->setRawText(text);
    lblLucky->move((width() - lblLucky->width()) / 2,
                   (height() + lblSubTitle->y() - lblSubTitle->height() - lblLucky->height()) / 2);
}

void TFrmMain::StopRound() {
    // The state changes first so a cue completing during the commit does not restart the rolling
    // music.
    FState = DrawState::Ready;
    PlayStopCue();
    tmrPreview->stop();
    // Only picks from a tick of this round are written; otherwise the round ends with no winners.
    if (FPicksValid) {
        BusyScope busy(FBusy);
        FPicksValid = false;
        for (const QString& pick : std::as_const(FRoundPicks)) {
            // Events run between writes with FBusy set, so neither a tick nor Space can change
            // FRoundPicks meanwhile.
            QCoreApplication::processEvents();
            CommitWinner(pick);
        }
    }
    // Re-selection reads the new HadNum: the same prize's next round, the next prize, or AllDrawn.
    SelectCurrentPrize();
}

void TFrmMain::CommitWinner(const QString& text) {
    FSqlLines.clear();
    // Every tb_Name row whose Title equals the text gets the prize, so repeated texts all win
    // together.
    FSqlLines << QStringLiteral(" update tb_Name ") << QStringLiteral(" set PrizeID = ") + FCurPrizeID
              << QStringLiteral(" where Title =") + QuoteSql(text);
    ExecSql(JoinSqlLines(FSqlLines), kDatabaseFile);
}

void TFrmMain::ShowPrizeInfo() {
    // Hidden unless the config turns this off; the default is to hide both.
    if (IniReadBool(kMainSection, QStringLiteral("HidePrizeNameAndPic"), true, kConfigFile)) {
        lblPrizeTitle->hide();
        imgPrizePic->hide();
        return;
    }
    lblPrizeTitle->show();
    imgPrizePic->show();
    QString caption = QStringLiteral("奖项：") + FCurTitle;
    if (!TrimBlanks(FCurPrizeTitle).isEmpty())
        caption += QStringLiteral("\r") + QStringLiteral("奖品：") + FCurPrizeTitle;
    lblPrizeTitle->setRawText(caption);
    const QString path = FAppDir + QStringLiteral("/Data/奖品图片/") + FCurPicName;
    QPixmap pic;
    if (!FCurPicName.isEmpty() && QFileInfo(path).isFile() && pic.load(path)) {
        imgPrizePic->setPixmap(pic);
        // The picture sits 5 px below the caption's bottom, whatever the caption's height.
        imgPrizePic->move(imgPrizePic->x(), lblPrizeTitle->y() + lblPrizeTitle->height() + 5);
    } else {
        imgPrizePic->clear();
    }
}

// Builds the whole list inside one busy scope, then replaces the centre text with it and switches
// to the scrolling view.
void TFrmMain::ShowAllResults() {
    QString results;
    {
        BusyScope busy(FBusy);
        FSqlLines.clear();
        FSqlLines << QStringLiteral(" select id, Title, AllNum, PrizeTitle ")
                  << QStringLiteral(" from vb_Prize_HadNum ") << QStringLiteral(" order by Sort asc ");
        QueryResult prizes = QueryTable(JoinSqlLines(FSqlLines), kDatabaseFile);
        EventPump pump;
        // Prizes follow Sort ascending here, whatever the draw direction.
        for (; !prizes.Eof(); prizes.Next()) {
            QCoreApplication::processEvents();
            const QString id = prizes.FieldAsString(QStringLiteral("id"));
            const QString title = prizes.FieldAsString(QStringLiteral("Title"));
            const QString allNum = prizes.FieldAsString(QStringLiteral("AllNum"));
            const QString prizeTitle = prizes.FieldAsString(QStringLiteral("PrizeTitle"));
            FSqlLines.clear();
            FSqlLines << QStringLiteral(" select Title ") << QStringLiteral(" from tb_Name ")
                      << QStringLiteral(" where PrizeID =") + id;
            QueryResult winners = QueryTable(JoinSqlLines(FSqlLines), kDatabaseFile);
            bool first = true;
            for (; !winners.Eof(); winners.Next()) {
                pump();
                // A prize's heading with its total places is written only before its first winner,
                // so prizes nobody won are left out.
                if (first) {
                    first = false;
                    results += QStringLiteral("\r") + title + QStringLiteral("（") + allNum +
                               QStringLiteral("名）") + QStringLiteral("\r");
                    if (!TrimBlanks(prizeTitle).isEmpty())
                        results += QStringLiteral("（奖品：") + prizeTitle + QStringLiteral("）") +
                                   QStringLiteral("\r");
                }
                results += winners.FieldAsString(QStringLiteral("Title")) + QStringLiteral("\r");
            }
        }
    }
    lblLucky->setRawText(lblMainTitle->rawText() + QStringLiteral("\r") + QStringLiteral("抽奖结果") +
                         QStringLiteral("\r") + kSeparator + results);
    // Centred horizontally; the vertical place is kept and the scroll moves it from there.
    lblLucky->move((width() - lblLucky->width()) / 2, lblLucky->y());
    ShowTitles(false);
    // Scrolling starts here; a click pauses it and leaving the text resumes it.
    tmrLucky->start();
    NReturnBack->setEnabled(true);
    PlayResultsCue();
}

void TFrmMain::tmrLuckyTimer() {
    QCoreApplication::processEvents();
    // One pixel up per tick.
    int top = lblLucky->y() - 1;
    // Once the whole text has passed above the top, it re-enters at the bar: with height 1080 and
    // a 45 px bar at y 1035.
    if (top < -lblLucky->height())
        top = height() - imgBottom->height(); // re-enter from the top of the bottom bar
    lblLucky->move(lblLucky->x(), top);
}

void TFrmMain::CentreLucky() {
    lblLucky->setRawText(kReadyPrompt);
    lblLucky->move((width() - lblLucky->width()) / 2, (height() - lblLucky->height()) / 2);
}

// Both commands only re-run the selection; results are offered through its all-drawn question.
void TFrmMain::NOpenPrizeTaskClick() { SelectCurrentPrize(); }

void TFrmMain::NShowLuckyNameClick() { SelectCurrentPrize(); }

void TFrmMain::NReturnBackClick() {
    FState = DrawState::Rolling; // the next Space runs the stop of a round
    // Whatever the preview drew before the results is not committed by that Space.
    FPicksValid = false;
    MediaPlayer1->Stop();
    tmrLucky->stop();
    tmrPreview->stop();
    NReturnBack->setEnabled(false);
    CentreLucky();
    ShowTitles(true);
}

void TFrmMain::NExportLuckyClick() {
    // Export runs only when a handler has been set for it.
    if (Windows().exportWinners)
        Windows().exportWinners();
}

void TFrmMain::NPrizeAgainClick() {
    if (!AskYesNo(QStringLiteral("执行此操作将清除所有中奖记录，且不能恢复！是否继续执行？")))
        return;
    // Timers stop before the records are cleared so no tick or scroll works on the old data.
    tmrLucky->stop();
    tmrPreview->stop();
    CentreLucky();
    ClearAllWinners();
    ShowInfo(QStringLiteral("已经清空全部中奖记录，请重新抽奖！"));
    SelectCurrentPrize();
    // Shown explicitly because selection only shows the titles when a prize is found and the
    // results view had hidden them.
    lblCurrentPrize->show();
}

void TFrmMain::tmrTimeTimer() {
    // Updated once a second by tmrTime.
    lblTime->setRawText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

// Every 5 s through the helper.
void TFrmMain::tmrClearMemoryTimer() { TrimWorkingSet(); }

void TFrmMain::PlayCue(const QString& filePart) {
    // filePart starts with a slash and names a file in the Data music folder.
    MediaPlayer1->Play(FAppDir + QStringLiteral("/Data/抽奖音乐") + filePart);
}

void TFrmMain::PlayStartupCue() { PlayCue(QStringLiteral("/运行程序.mp3")); }
void TFrmMain::PlayRollingCue() { PlayCue(QStringLiteral("/抽奖进行中.mp3")); }
void TFrmMain::PlayStopCue() { PlayCue(QStringLiteral("/抽奖停止.mp3")); }
void TFrmMain::PlayResultsCue() { PlayCue(QStringLiteral("/展示中奖名单.mp3")); }

// When a cue ends, the rolling or results music starts again, giving a loop; in other states it
// stays silent.
void TFrmMain::MediaPlayer1Notify() {
    if (FState == DrawState::Rolling)
        PlayRollingCue();
    if (FState == DrawState::ResultsShown)
        PlayResultsCue();
}
