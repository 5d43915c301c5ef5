#include "ui/draw/DrawScreen.h"

#include "core/draw/DrawKeys.h"
#include "core/draw/DrawOptions.h"
#include "core/draw/PickLayout.h"
#include "core/settings/ColorText.h"
#include "core/settings/Settings.h"
#include "core/support/AppError.h"
#include "core/support/AsciiText.h"
#include "core/support/BidiText.h"
#include "core/support/ProgramFolder.h"
#include "ui/common/AutoLabel.h"
#include "ui/common/Colors.h"
#include "ui/common/DataBackupCommands.h"
#include "ui/common/Dialogs.h"
#include "ui/common/EventPump.h"
#include "ui/common/GridAdapter.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/Resources.h"
#include "ui/common/UserAction.h"
#include "ui/common/WidgetHelpers.h"
#include "ui/draw/AudienceScreen.h"
#include "ui/draw/CommitmentDialog.h"
#include "ui/draw/CuePlayer.h"
#include "ui/draw/MemoryTrim.h"
#include "ui/draw/PickBoard.h"
#include "ui/draw/PickSettle.h"
#include "ui/draw/PrizeStage.h"
#include "ui/draw/ResultsCredits.h"
#include "ui/draw/WinnerCards.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QWindow>

namespace {

using Settings::Reader;

const QString kReadyPrompt = QStringLiteral("请按空格键开始抽奖");
constexpr int kBottomBarHeight = 45;
constexpr int kPrizePicWidth = 325;
constexpr int kPrizePicHeight = 268;
constexpr int kPrizeRightMargin = 40; // prize caption and picture: distance from the right edge
constexpr int kPrizeTop = 150;

QString setting(const QString& key) {
    return Settings::readText(key, Reader::DrawScreen);
}
int settingInt(const QString& key) {
    return Settings::readInteger(key, Reader::DrawScreen);
}

QColor settingColor(const QString& key) {
    qint32 value = 0;
    if (!ColorText::fromText(setting(key), &value)) // an unreadable colour keeps the default look
        ColorText::fromText(Settings::defaultFor(key, Reader::DrawScreen), &value);
    return toQColor(value);
}

AutoLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QColor& color,
                     const QFont& font) {
    auto* l = new AutoLabel(parent);
    l->setObjectName(name);
    l->setFont(font);
    l->setTextColor(color);
    l->setRawText(text);
    return l;
}

QFont makeFont(const QString& family, int points, bool bold = false) {
    QFont f = familyFont(family); // a family that is not installed draws in a Chinese font
    f.setPointSize(points > 0 ? points : 1);
    f.setBold(bold);
    return f;
}

QFont pixelFont(const QString& family, int pixels) {
    QFont f(family);
    f.setPixelSize(pixels);
    return f;
}

const QFont kStatusFont = pixelFont(QStringLiteral("Tahoma"), 22);
const QFont kCaptionFont = pixelFont(QStringLiteral("Tekton Pro"), 23);
constexpr int kSmallestBarText = 14; // pixels: status line and prize caption shrink no further
constexpr int kBarGap = 12;          // between the status line and the clock or the hint

// Shows `label`'s text within `maxWidth`: in `font`, or smaller down to
// `minPixels`, and beyond that cut short (the whole text is then its tool tip).
void fitLabel(AutoLabel* label, QFont font, int maxWidth, int minPixels) {
    label->setElideWidth(0);
    label->setFont(font);
    label->setRawText(label->rawText());
    while (label->width() > maxWidth && font.pixelSize() > minPixels) {
        font.setPixelSize(font.pixelSize() - 1);
        label->setFont(font);
        label->setRawText(label->rawText());
    }
    if (label->width() > maxWidth)
        label->setElideWidth(std::max(1, maxWidth));
}

// The pop-up menu shows its icons at their full 28 x 28 pixels.
class MenuIconStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_SmallIconSize)
            return 28;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

DrawScreen::DrawScreen(Store& store, QWidget* parent)
    : QWidget(parent), m_store(store), m_draw(store, *this) {
    initResources();
    setObjectName(QStringLiteral("frmMain"));
    QScreen* screen = QGuiApplication::primaryScreen();
    resize(screen->geometry().size());
    setWindowTitle(QStringLiteral("Quorva抽奖软件") + QLatin1Char(' ') +
                   QStringLiteral("V20160406"));
    m_appDir = programFolder();
    setFocusPolicy(Qt::StrongFocus);
    buildControls();
    buildMenu();

    m_cues = new CuePlayer(this);
    m_cues->setObjectName(QStringLiteral("MediaPlayer1"));
    connect(m_cues, &CuePlayer::completed, this, [this] { m_draw.cueFinished(); });

    m_rollTimer = new QTimer(this);
    m_rollTimer->setObjectName(QStringLiteral("tmrPreview"));
    m_rollTimer->setInterval(100);
    connect(m_rollTimer, &QTimer::timeout, this,
            [this] { runUserAction([this] { m_draw.tick(); }); });
    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setObjectName(QStringLiteral("tmrLucky"));
    m_scrollTimer->setInterval(20);
    connect(m_scrollTimer, &QTimer::timeout, this, &DrawScreen::scrollResults);
    auto* clock = new QTimer(this);
    clock->setObjectName(QStringLiteral("tmrTime"));
    clock->setInterval(1000);
    connect(clock, &QTimer::timeout, this, &DrawScreen::updateClock);
    clock->start();
    auto* memoryTrim = new QTimer(this);
    memoryTrim->setObjectName(QStringLiteral("tmrClearMemory"));
    memoryTrim->setInterval(5000);
    connect(memoryTrim, &QTimer::timeout, this, [] { trimWorkingSet(); });
    memoryTrim->start();
    m_lastSize = size();

    m_audienceScreen = new AudienceScreen(this);
    auto screensChanged = [this] {
        QTimer::singleShot(0, this, &DrawScreen::placeOnAudienceScreen);
    };
    connect(qApp, &QGuiApplication::screenAdded, this, screensChanged);
    connect(qApp, &QGuiApplication::screenRemoved, this, screensChanged);
}

DrawScreen::~DrawScreen() = default;

void DrawScreen::placeOnAudienceScreen() {
    if (!isVisible() || !m_audienceScreen->update())
        return;
    QScreen* audience = m_audienceScreen->audience();
    if (!audience)
        return; // back to one screen: the window stays where the system puts it
    if (QWindow* window = windowHandle())
        window->setScreen(audience);
    setGeometry(audience->geometry());
    if (m_fullScreen) {
        showFullScreen();
    } else {
        toggleFullScreen();
    }
    // Windows already open on the audience's screen leave it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            m_audienceScreen->keepOffStage(w);
}

void DrawScreen::buildControls() {
    const int w = width();
    const int h = height();

    m_background = new QLabel(this);
    m_background->setObjectName(QStringLiteral("imgBg"));
    m_background->setScaledContents(true);
    m_background->setPixmap(QPixmap(QStringLiteral(":/images/background.jpg")));
    m_background->setGeometry(0, 0, w, h - kBottomBarHeight);

    m_luckyFont = makeFont(QStringLiteral("Tahoma"), 35);
    m_lucky = makeLabel(this, QStringLiteral("lblLucky"), kReadyPrompt, Qt::yellow, m_luckyFont);
    m_lucky->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_lucky->move((w - m_lucky->width()) / 2, (h - m_lucky->height()) / 2);
    m_lucky->hide();

    m_mainTitle = makeLabel(this, QStringLiteral("lblMainTitle"), QStringLiteral("Quorva抽奖软件"),
                            Qt::white, makeFont(QStringLiteral("Tahoma"), 35, true));
    m_mainTitle->hide();
    m_subTitle = makeLabel(this, QStringLiteral("lblSubTitle"), QStringLiteral("抽奖仪式"),
                           Qt::yellow, makeFont(QStringLiteral("Tahoma"), 25, true));
    m_subTitle->hide();

    m_prizeTitle =
        makeLabel(this, QStringLiteral("lblPrizeTitle"), QString(), Qt::yellow, kCaptionFont);
    m_prizeTitle->move(w - kPrizePicWidth - kPrizeRightMargin, kPrizeTop);
    m_prizePicture = new QLabel(this);
    m_prizePicture->setObjectName(QStringLiteral("imgPrizePic"));
    m_prizePicture->setScaledContents(true);
    m_prizePicture->setGeometry(w - kPrizePicWidth - kPrizeRightMargin, kPrizeTop + 40,
                                kPrizePicWidth, kPrizePicHeight);

    // The bottom bar lies in front of the centre text.
    m_bottomBar = new QLabel(this);
    m_bottomBar->setObjectName(QStringLiteral("imgBottom"));
    m_bottomBar->setScaledContents(true);
    m_bottomBar->setPixmap(QPixmap(QStringLiteral(":/images/bottom.png")));
    m_bottomBar->setGeometry(0, h - kBottomBarHeight, w, kBottomBarHeight);

    m_currentPrize = makeLabel(this, QStringLiteral("lblCurrentPrize"),
                               QStringLiteral("Quorva抽奖软件"), Qt::yellow, kStatusFont);
    m_currentPrize->move((w - m_currentPrize->width()) / 2, barTop(m_currentPrize));
    m_clock = makeLabel(this, QStringLiteral("lblTime"), QStringLiteral("00:00:00"), Qt::white,
                        pixelFont(QStringLiteral("Tahoma"), 20));
    m_tips = makeLabel(this, QStringLiteral("lblTips"), QStringLiteral("所有功能尽在右键菜单中"),
                       Qt::white, pixelFont(QStringLiteral("Tahoma"), 20));

    for (QWidget* wdg : {static_cast<QWidget*>(m_background), static_cast<QWidget*>(m_lucky),
                         static_cast<QWidget*>(m_mainTitle), static_cast<QWidget*>(m_subTitle),
                         static_cast<QWidget*>(m_prizePicture)})
        wdg->installEventFilter(this);
    m_lucky->setMouseTracking(true);
    m_lucky->setAttribute(Qt::WA_Hover);
    m_picks = std::make_unique<PickBoard>(m_lucky, this);
    m_cards = std::make_unique<WinnerCards>(this);
    m_settle = new PickSettle(
        [this](const QStringList& picks, bool landed) { showPickFrame(picks, landed); }, this);
    m_stage = std::make_unique<PrizeStage>(m_prizeTitle, m_prizePicture, this);
    m_poolCount = makeLabel(this, QStringLiteral("lblPoolCount"), QString(), Qt::white,
                            pixelFont(QStringLiteral("Tahoma"), 24));
    m_poolCount->stackUnder(m_bottomBar);
    m_poolCount->hide();
}

void DrawScreen::buildMenu() {
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmMain"));
    QFont menuFont = m_menu->font();
    menuFont.setPointSize(11);
    m_menu->setFont(menuFont);
    auto* menuStyle = new MenuIconStyle;
    menuStyle->setParent(m_menu);
    m_menu->setStyle(menuStyle);
    auto add = [this](const QString& name, const QString& caption, const QString& icon) {
        QAction* a = m_menu->addAction(QIcon(QStringLiteral(":/icons/") + icon + ".png"), caption);
        a->setObjectName(name);
        return a;
    };
    QAction* prizes =
        add(QStringLiteral("NPrize"), QStringLiteral("第一步：设置奖项"), QStringLiteral("prize"));
    QAction* names =
        add(QStringLiteral("NName"), QStringLiteral("第二步：设置名单 "), QStringLiteral("names"));
    QAction* start = add(QStringLiteral("NOpenPrizeTask"), QStringLiteral("第三步：开始抽奖"),
                         QStringLiteral("start"));
    m_verifyAction =
        add(QStringLiteral("NVerifyDraw"), QStringLiteral("公证抽奖…"), QStringLiteral("start"));
    m_publishAction = add(QStringLiteral("NPublishProof"), QStringLiteral("公布抽奖证明…"),
                          QStringLiteral("export"));
    m_publishAction->setEnabled(false);
    m_menu->addSeparator();
    m_showResultsAction = add(QStringLiteral("NShowLuckyName"), QStringLiteral("显示中奖名单"),
                              QStringLiteral("results"));
    m_returnAction =
        add(QStringLiteral("NReturnBack"), QStringLiteral("返回抽奖界面"), QStringLiteral("back"));
    m_returnAction->setEnabled(false);
    QAction* exportWinners = add(QStringLiteral("NExportLucky"), QStringLiteral("导出中奖名单"),
                                 QStringLiteral("export"));
    QAction* restart = add(QStringLiteral("NPrizeAgain"), QStringLiteral("重新开始抽奖"),
                           QStringLiteral("restart"));
    QAction* exportLog =
        add(QStringLiteral("NExportLog"), QStringLiteral("导出抽奖记录"), QStringLiteral("export"));
    QAction* backupData =
        add(QStringLiteral("NBackupData"), QStringLiteral("备份数据…"), QStringLiteral("export"));
    QAction* restoreData =
        add(QStringLiteral("NRestoreData"), QStringLiteral("恢复数据…"), QStringLiteral("import"));
    m_menu->addSeparator();
    m_fullWindowAction = add(QStringLiteral("NFullWindow"), QStringLiteral("进入全屏显示 (&ESC)"),
                             QStringLiteral("fullscreen"));
    QAction* settings =
        add(QStringLiteral("NSetting"), QStringLiteral("系统设置"), QStringLiteral("settings"));
    m_menu->addSeparator();
    QAction* quit =
        add(QStringLiteral("NCloseAll"), QStringLiteral("退出程序"), QStringLiteral("exit"));

    connect(prizes, &QAction::triggered, this, &DrawScreen::prizesWanted);
    connect(names, &QAction::triggered, this, &DrawScreen::namesWanted);
    connect(settings, &QAction::triggered, this, &DrawScreen::settingsWanted);
    connect(start, &QAction::triggered, this,
            [this] { runUserAction([this] { m_draw.selectCommand(); }); });
    connect(m_showResultsAction, &QAction::triggered, this,
            [this] { runUserAction([this] { m_draw.selectCommand(); }); });
    connect(m_returnAction, &QAction::triggered, this,
            [this] { runUserAction([this] { m_draw.returnCommand(); }); });
    connect(exportWinners, &QAction::triggered, this,
            [this] { runUserAction([this] { Q_EMIT exportWinnersWanted(); }); });
    connect(restart, &QAction::triggered, this,
            [this] { runUserAction([this] { m_draw.restartCommand(); }); });
    connect(exportLog, &QAction::triggered, this,
            [this] { runUserAction([this] { exportDrawLog(); }); });
    connect(m_verifyAction, &QAction::triggered, this,
            [this] { runUserAction([this] { openCommitment(); }); });
    connect(m_publishAction, &QAction::triggered, this,
            [this] { runUserAction([this] { publishProof(); }); });
    connect(backupData, &QAction::triggered, this,
            [this] { runUserAction([this] { DataBackupCommands::backupData(m_store); }); });
    // Restored data is selected afresh, like winners changed elsewhere.
    connect(restoreData, &QAction::triggered, this, [this] {
        runUserAction([this] {
            if (!DataBackupCommands::restoreData(m_store, m_draw.busy() || m_draw.roundRunning()))
                return;
            // The restored file may hold an open verifiable draw, or none.
            resumeVerifiableDraw();
            m_draw.winnersChanged();
            Q_EMIT dataRestored();
        });
    });
    connect(m_fullWindowAction, &QAction::triggered, this, &DrawScreen::toggleFullScreen);
    connect(quit, &QAction::triggered, this, [] { QApplication::quit(); });
}

void DrawScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        runUserAction([this] { loadScreenLayout(); });
        // The media back end takes a while to start; the audience sees the
        // screen first.
        m_startCueDue = true;
    }
}

void DrawScreen::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (m_startCueDue && !m_startCueQueued) {
        m_startCueQueued = true;
        QTimer::singleShot(0, this, [this] {
            if (m_startCueDue) // no round's cue came first
                runUserAction([this] { playCueFile(QStringLiteral("/运行程序.mp3")); });
        });
    }
}

void DrawScreen::applyTitle(AutoLabel* label, const QString& prefix, int homeTop) {
    const QString title = setting(prefix);
    const int top = settingInt(prefix + QStringLiteral("Top"));
    const int bottom = settingInt(prefix + QStringLiteral("Bottom"));
    const int left = settingInt(prefix + QStringLiteral("Left"));
    const int right = settingInt(prefix + QStringLiteral("Right"));
    const QString font = setting(prefix + QStringLiteral("Font"));
    const int size = settingInt(prefix + QStringLiteral("FontSize"));
    const QColor color = settingColor(prefix + QStringLiteral("FontColor"));

    label->setRawText(title);
    label->setFont(makeFont(font, size, true));
    label->setTextColor(color);
    label->adjustSize(); // the width is taken after text and font are set
    const int screenWidth = screen()->geometry().width();
    label->move((screenWidth - label->width()) / 2 + left - right, top + homeTop - bottom);
    // The titles stay away while the credits run.
    label->setVisible(!m_draw.resultsView());
}

void DrawScreen::loadScreenLayout() {
    const QString background = setting(Settings::BackgroundPic);
    const QString path = m_appDir + QStringLiteral("/Data/背景图片/") + background;
    if (!background.isEmpty() && QFileInfo(path).isFile()) {
        QPixmap pic(path);
        if (!pic.isNull())
            m_background->setPixmap(pic);
    }
    applyTitle(m_mainTitle, QStringLiteral("MainTitle"), 65);
    applyTitle(m_subTitle, QStringLiteral("SubTitle"), 123);

    m_luckyFont = makeFont(setting(Settings::LuckyFont), settingInt(Settings::LuckyFontSize));
    m_lucky->setFont(m_luckyFont);
    m_lucky->setTextColor(settingColor(Settings::LuckyFontColor));
    m_lucky->adjustSize();
    m_lucky->show();
    m_winnerColor = settingColor(Settings::LuckyWinnerColor);
    m_mask = DisplayMask::Options{Settings::readBool(Settings::MaskNumbers, Reader::DrawScreen),
                                  Settings::readBool(Settings::MaskNames, Reader::DrawScreen)};
    m_scrollSpeed = settingInt(Settings::ResultsScrollSpeed);
    // Picks on the screen take the new looks at once, and so do the results.
    relayoutPicks();
    if (m_credits)
        updateResults(m_lucky->rawText());
    // A newly chosen audience screen takes the draw screen.
    QTimer::singleShot(0, this, &DrawScreen::placeOnAudienceScreen);
}

void DrawScreen::showDefaultBackground() {
    m_background->setPixmap(QPixmap(QStringLiteral(":/images/background.jpg")));
}

void DrawScreen::toggleFullScreen() {
    // The audience's screen when one is chosen, else the one the window is on.
    QScreen* target =
        m_audienceScreen && m_audienceScreen->audience() ? m_audienceScreen->audience() : screen();
    const QRect screenRect = target->geometry();
    if (!m_fullScreen) {
        m_fullScreen = true;
        // Full screen as the window manager knows it, never "stay on top":
        // the windows and questions opened from here belong to this window
        // and must come up above it, not hidden behind it.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(screenRect);
        showFullScreen();
        m_fullWindowAction->setText(QStringLiteral("退出全屏显示(&ESC)"));
    } else {
        m_fullScreen = false;
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        if (m_audienceScreen && m_audienceScreen->audience())
            setGeometry(target->availableGeometry());
        showMaximized();
        m_fullWindowAction->setText(QStringLiteral("进入全屏显示(&ESC)"));
    }
    activateWindow();
    setFocus();
}

void DrawScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    const QSize old = m_lastSize;
    m_lastSize = size();
    m_background->setGeometry(0, 0, w, h - kBottomBarHeight);
    m_bottomBar->setGeometry(0, h - kBottomBarHeight, w, kBottomBarHeight);
    m_clock->move(10, barTop(m_clock));
    m_tips->move(w - m_tips->width() - 10, barTop(m_tips));
    if (old.isValid() && old.width() > 0 && old.height() > 0 && old != size()) {
        // The status line keeps its place relative to the width, the centre
        // text relative to the window's size, the prize caption and picture
        // their distance from the right edge.
        m_currentPrize->move(m_currentPrize->x() * w / old.width(), barTop(m_currentPrize));
        placeStatusLine(false);
        m_lucky->move(m_lucky->x() * w / old.width(), m_lucky->y() * h / old.height());
        if (m_credits)
            updateResults(m_lucky->rawText()); // as many columns as the new width holds
        if (m_stage->isShown()) {
            m_stagePlaced = false;
            m_stage->place(stageArea(), PrizeStage::Place::Beside);
            if (m_picks->active())
                placeStage(m_shownPicks);
        }
        placePoolCount();
        // Picks on the screen are laid out afresh for its new size.
        relayoutPicks();
    } else {
        m_currentPrize->move(m_currentPrize->x(), barTop(m_currentPrize));
        placeStatusLine(false);
    }
}

int DrawScreen::barTop(const QWidget* label) const {
    return height() - kBottomBarHeight + (kBottomBarHeight - label->height()) / 2;
}

void DrawScreen::placeStatusLine(bool centre) {
    // Between the clock and the hint, never under either: centred where it
    // fits, else moved, else smaller, else cut short.
    const int left = m_clock->geometry().right() + 1 + kBarGap;
    const int right = m_tips->x() - kBarGap;
    fitLabel(m_currentPrize, kStatusFont, right - left, kSmallestBarText);
    int x = centre ? (width() - m_currentPrize->width()) / 2 : m_currentPrize->x();
    x = std::clamp(x, left, std::max(left, right - m_currentPrize->width()));
    m_currentPrize->move(x, barTop(m_currentPrize));
}

bool DrawScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        toggleFullScreen();
        return true;
    }
    if (watched == m_lucky && m_draw.resultsView() && m_draw.state() == DrawState::ResultsShown) {
        // A click on the scrolling results pauses them; leaving the text resumes.
        if (event->type() == QEvent::MouseButtonRelease)
            m_scrollTimer->stop();
        else if (event->type() == QEvent::Leave)
            m_scrollTimer->start();
    }
    return QWidget::eventFilter(watched, event);
}

void DrawScreen::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    QApplication::quit(); // closing the draw screen ends the program
}

void DrawScreen::contextMenuEvent(QContextMenuEvent* event) {
    if (m_draw.busy())
        return; // no menu command while a loop of the draw or a list run goes on
    m_menu->popup(event->globalPos());
}

void DrawScreen::keyPressEvent(QKeyEvent* event) {
    switch (drawKeyAction(event->key(), event->isAutoRepeat())) {
    case DrawKeyAction::ToggleFullScreen:
        toggleFullScreen();
        break;
    case DrawKeyAction::Step:
        // During the settle the press only lands the names at once; the
        // draw does not see it.
        if (m_settle->running())
            m_settle->finish();
        else
            m_draw.stepKeyPressed(false, event->timestamp());
        break;
    case DrawKeyAction::None:
        if (event->isAutoRepeat() && drawKeyAction(event->key(), false) != DrawKeyAction::None)
            break; // a held key's repeat: the draw's, and ignored
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DrawScreen::keyReleaseEvent(QKeyEvent* event) {
    if (drawKeyAction(event->key(), false) != DrawKeyAction::Step) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // The step counts when the key comes up, once per physical press.
    runUserAction([&] { m_draw.stepKeyReleased(event->isAutoRepeat(), event->timestamp()); });
    event->accept();
}

bool DrawScreen::settling() const {
    return m_settle->running();
}

void DrawScreen::relayoutPicks() {
    m_picks->relayout(m_luckyFont, pickArea(), m_subTitle->y() - m_subTitle->height());
    if (m_cards->isShown()) {
        for (AutoLabel* l : m_picks->columns())
            l->hide();
        m_cards->relayout(pickArea());
    }
}

void DrawScreen::showWinnerCards(const QStringList& picks, const QStringList& shown) {
    if (picks.size() > WinnerCards::kMostCards)
        return;
    // Only files of the photo folder, named by a bare file name, are read.
    if (!m_cards->load(m_store.photoPaths(picks)))
        return; // nobody has a photo that can be shown: the names as they stand
    for (AutoLabel* l : m_picks->columns())
        l->hide();
    m_cards->show(shown, m_luckyFont, m_winnerColor, pickArea());
}

void DrawScreen::dropWinnerCards() {
    if (!m_cards->isShown())
        return;
    m_cards->hide();
    m_lucky->show();
}

void DrawScreen::showReadyPrompt() {
    m_settle->cancel();
    dropWinnerCards();
    m_rollingShown = false;
    m_picks->clear(m_luckyFont);
    m_lucky->setRawText(kReadyPrompt);
    m_lucky->move((width() - m_lucky->width()) / 2, (height() - m_lucky->height()) / 2);
}

void DrawScreen::showPicks(const QStringList& picks, bool winners) {
    m_settle->cancel();
    if (picks.isEmpty()) {
        showReadyPrompt();
        return;
    }
    // Winners stopped out of the rolling slow down and land on the screen;
    // winners shown again (a retried recording) stand at once.
    const bool settle = winners && m_rollingShown && PickSettle::enabled();
    m_rollingShown = !winners;
    if (settle)
        m_settle->start(picks, m_draw.session().candidates());
    else
        showPickFrame(picks, winners);
}

void DrawScreen::showPickFrame(const QStringList& picks, bool winners) {
    dropWinnerCards();
    // Only the screen is masked: the picks themselves stay whole.
    QStringList shown = picks;
    if (m_mask.numbers || m_mask.names)
        for (QString& p : shown)
            p = DisplayMask::apply(p, m_mask);
    placeStage(shown);
    m_shownPicks = shown;
    m_picks->show(shown, m_luckyFont, pickArea(), m_subTitle->y() - m_subTitle->height());
    if (winners) {
        m_picks->showWinners(m_winnerColor);
        showWinnerCards(picks, shown);
    }
}

void DrawScreen::showStatus(const QString& text, bool centred) {
    m_currentPrize->setRawText(text);
    placeStatusLine(centred);
    if (!m_draw.resultsView())
        m_currentPrize->show();
}

void DrawScreen::showTitles(bool show) {
    m_mainTitle->setVisible(show);
    m_subTitle->setVisible(show);
    m_currentPrize->setVisible(show);
}

void DrawScreen::setRolling(bool rolling) {
    if (rolling) {
        m_rollTimer->start();
        // The room sees how many are in the draw while the names roll.
        m_poolCount->setRawText(QStringLiteral("参与抽奖 ") +
                                QString::number(m_draw.session().candidates().size()) +
                                QStringLiteral(" 人"));
        placePoolCount();
        m_poolCount->show();
    } else {
        m_rollTimer->stop();
        m_poolCount->hide();
    }
}

void DrawScreen::placePoolCount() {
    QFont f = m_poolCount->font();
    f.setPixelSize(std::max(18, height() / 36));
    m_poolCount->setFont(f);
    m_poolCount->setRawText(m_poolCount->rawText());
    m_poolCount->move((width() - m_poolCount->width()) / 2,
                      m_bottomBar->y() - m_poolCount->height() - 4);
}

QRect DrawScreen::stageArea() const {
    int top = 0;
    for (const AutoLabel* title : {m_mainTitle, m_subTitle})
        if (title->isVisibleTo(this))
            top = std::max(top, title->geometry().bottom() + 1);
    return QRect(QPoint(0, top + 8), QPoint(width() - 1, m_bottomBar->y() - 8 - 1));
}

void DrawScreen::setMenuState(bool canShowResults, bool canReturn) {
    m_showResultsAction->setEnabled(canShowResults);
    m_returnAction->setEnabled(canReturn);
}

bool DrawScreen::ask(const QString& question, bool destructive) {
    return destructive ? askYesNoDefaultNo(question) : askYesNo(question);
}

void DrawScreen::tellError(const QString& text) {
    m_rollingShown = false; // names that stayed up through a message stand still
    showError(text);
}

void DrawScreen::tellInfo(const QString& text) {
    m_rollingShown = false; // names that stayed up through a message stand still
    showInfo(text);
}

void DrawScreen::tellMessage(const QString& text) {
    m_rollingShown = false; // names that stayed up through a message stand still
    showPlainMessage(text);
}

QString DrawScreen::mainTitle() const {
    return m_mainTitle->rawText();
}

QRect DrawScreen::pickArea() const {
    constexpr int kMargin = 8;
    // Clear of the screen's sides as the prize stands clear of them: a
    // projector's edge is often cut or soft.
    const int side = std::max(kMargin, width() / 60);
    int top = 0;
    for (const AutoLabel* title : {m_mainTitle, m_subTitle})
        if (title->isVisibleTo(this))
            top = std::max(top, title->geometry().bottom() + 1);
    int right = width();
    if (m_stage->isShown()) {
        if (m_stage->where() == PrizeStage::Place::Beside)
            right = std::min(right, m_stage->left());
        else if (m_stage->where() == PrizeStage::Place::Above)
            top = std::max(top, m_stage->area().bottom() + 1);
    }
    // The line with the pool's size stays clear, shown or not, so that the
    // picks keep their place when it goes at the stop.
    const int bottom = m_bottomBar->y() - QFontMetrics(m_poolCount->font()).height() - 4;
    return QRect(QPoint(side, top + kMargin), QPoint(right - side - 1, bottom - kMargin - 1));
}

void DrawScreen::showPrize(const Prize* shown) {
    if (!shown) {
        m_prizeTitle->setRawText(QString());
        m_prizePicture->clear();
        m_stage->hide();
        return;
    }
    // The prize on the stage beside the picks: caption, picture and places.
    const Prize& prize = *shown;
    QString caption = QStringLiteral("奖项：") + isolateText(prize.title);
    if (!trimBlanks(prize.prizeTitle).isEmpty())
        caption += QStringLiteral("\r") + QStringLiteral("奖品：") + isolateText(prize.prizeTitle);
    const QString path = m_appDir + QStringLiteral("/Data/奖品图片/") + prize.picName;
    QPixmap pic;
    if (prize.picName.isEmpty() || !QFileInfo(path).isFile() || !pic.load(path))
        pic = QPixmap();
    m_stage->show(caption, pic,
                  PrizeStage::countLine(prize.allNumValue(), m_draw.session().roundCount()));
    m_stagePlaced = false;
    m_stage->place(stageArea(), PrizeStage::Place::Beside);
}

void DrawScreen::placeStage(const QStringList& picks) {
    if (!m_stage->isShown() || m_stagePlaced)
        return;
    m_stagePlaced = true;
    auto fit = [&](PrizeStage::Place where) {
        m_stage->place(stageArea(), where);
        const PickLayout layout = pickLayoutFor(picks, m_luckyFont, pickArea().size(), height());
        return std::pair(layout.whole, layout.pixelSize);
    };
    const auto beside = fit(PrizeStage::Place::Beside);
    // Beside shows the picture larger: it stays while the names are large
    // enough to read from the back of the hall (5 % of the screen height).
    if (beside.first && beside.second >= height() / 20)
        return;
    // Else the prize goes where it takes no room from the names: beside the
    // titles, or else in a band above the names if that makes them clearly larger.
    QRect titles;
    for (const AutoLabel* title : {m_mainTitle, m_subTitle})
        if (title->isVisibleTo(this))
            titles |= title->geometry();
    if (m_stage->placeCorners(titles.intersected(rect())))
        return;
    const auto above = fit(PrizeStage::Place::Above);
    const bool useAbove =
        (above.first && !beside.first) ||
        (above.first == beside.first && above.second * 100 >= beside.second * 115);
    if (!useAbove)
        m_stage->place(stageArea(), PrizeStage::Place::Beside);
}

void DrawScreen::showAllResults() {
    runUserAction([this] { m_draw.selectCommand(); });
}

void DrawScreen::showResults(const QString& text) {
    m_settle->cancel();
    dropWinnerCards();
    m_rollingShown = false;
    m_picks->clear(m_luckyFont);
    buildCredits(text);
    // The results scroll on from where the centre text stands, unless their
    // heading would be out of sight there (the view rebuilt while it
    // scrolled): then they start where the main title stands.
    const int lowest = m_bottomBar->y() - QFontMetrics(m_lucky->font()).lineSpacing();
    int top = m_lucky->y();
    if (top < 0 || top > lowest)
        top = std::clamp(m_mainTitle->y(), 0, std::max(0, lowest));
    m_lucky->move((width() - m_lucky->width()) / 2, top);
    showTitles(false);
    m_scrollTimer->start();
}

void DrawScreen::updateResults(const QString& text) {
    const int top = m_lucky->y();
    buildCredits(text);
    m_lucky->move((width() - m_lucky->width()) / 2, top);
}

void DrawScreen::leaveResults() {
    m_scrollTimer->stop();
    dropCredits();
}

void DrawScreen::buildCredits(const QString& text) {
    if (!m_credits) {
        m_credits = new ResultsCredits(m_lucky);
        m_credits->setAttribute(Qt::WA_TransparentForMouseEvents); // clicks pause the scrolling
    }
    m_lucky->setElideWidth(0);
    m_lucky->setFont(m_luckyFont);
    m_lucky->setRawText(text);
    const QColor names = m_lucky->palette().color(QPalette::WindowText);
    m_credits->build(text, width(), m_luckyFont, names,
                     m_winnerColor != names ? m_winnerColor : QColor(Qt::white));
    // The centre text keeps the whole results text but shows it as the
    // credits: its own lines stay blank, its size is theirs.
    m_lucky->QLabel::setText(QString());
    // Read aloud (and by the end-to-end test) as the text it stands for.
    m_lucky->setAccessibleName(text);
    m_lucky->resize(m_credits->size());
    m_credits->move(0, 0);
    m_credits->show();
}

void DrawScreen::dropCredits() {
    if (!m_credits)
        return;
    delete m_credits;
    m_credits = nullptr;
    m_lucky->setAccessibleName(QString());
    m_lucky->setRawText(m_lucky->rawText());
}

void DrawScreen::scrollResults() {
    QCoreApplication::processEvents();
    // The configured speed, in whole pixels a tick; what is left over carries on.
    m_scrollCarry += std::max(1, m_scrollSpeed) * m_scrollTimer->interval();
    const int step = m_scrollCarry / 1000;
    m_scrollCarry %= 1000;
    int top = m_lucky->y() - step;
    if (top < -m_lucky->height())
        top = height() - m_bottomBar->height(); // re-enter from the top of the bottom bar
    m_lucky->move(m_lucky->x(), top);
}

void DrawScreen::updateVerifyMenu() {
    m_publishAction->setEnabled(m_draw.verifiable().open());
}

void DrawScreen::resumeVerifiableDraw() {
    runUserAction([this] {
        try {
            m_draw.verifiable().resume();
        } catch (const AppError& e) {
            showError(e.message());
        }
        updateVerifyMenu();
        m_draw.verifyChanged();
    });
}

void DrawScreen::openCommitment() {
    if (m_draw.busy() || m_draw.roundRunning()) {
        showError(QStringLiteral("正在抽奖：请先按空格键停止本轮抽奖，再进行公证抽奖。"));
        return;
    }
    VerifiableSession& verify = m_draw.verifiable();
    if (!verify.open()) {
        const QString why = verify.commit(DrawOptions::read().noRepeat);
        if (!why.isEmpty()) {
            showError(why);
            return;
        }
    }
    updateVerifyMenu();
    m_draw.verifyChanged();
    CommitmentDialog dialog(verify, this);
    dialog.showCommitment();
    dialog.exec();
    m_draw.verifyChanged();
}

void DrawScreen::publishProof() {
    VerifiableSession& verify = m_draw.verifiable();
    if (!verify.open())
        return;
    if (m_draw.busy() || m_draw.roundRunning()) {
        showError(QStringLiteral("正在抽奖：请先按空格键停止本轮抽奖，再公布抽奖证明。"));
        return;
    }
    if (!verify.confirmed()) {
        showError(QStringLiteral("抽奖承诺尚未确认，没有可公布的证明。"));
        return;
    }
    const QString path = Dialogs::askSaveFileName(
        QStringLiteral("抽奖证明|*.json"), QStringLiteral(".json"),
        QStringLiteral("抽奖证明") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hhmmss")));
    if (path.isEmpty())
        return;
    const QByteArray card = verify.proof().card;
    QString error;
    const std::optional<QByteArray> digest = verify.publish(path, &error);
    if (!digest) {
        showError(QStringLiteral("抽奖证明没有公布，公证抽奖仍在进行：") + error);
        return;
    }
    updateVerifyMenu();
    m_draw.verifyChanged();
    showInfo(QStringLiteral("抽奖证明已保存到：") + path + QStringLiteral("\r抽奖卡：") +
             QString::fromLatin1(card) + QStringLiteral("\rSHA-256：") +
             QString::fromLatin1(*digest) +
             QStringLiteral("\r任何人都可以用 quorva-verify 检验这份证明。"));
}

void DrawScreen::exportDrawLog() {
    if (!m_store.hasDrawLog()) {
        showError(QStringLiteral("数据库中没有抽奖记录，无法导出。"));
        return;
    }
    const QList<DrawLogEntry> log = m_store.drawLog();
    exportListToFile(
        QStringLiteral("抽奖记录") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hhmmss")),
        {QStringLiteral("序号"), QStringLiteral("时间"), QStringLiteral("操作"),
         QStringLiteral("奖项id"), QStringLiteral("奖项"), QStringLiteral("轮次"),
         QStringLiteral("抽奖显示内容"), QStringLiteral("补抽替换")},
        int(log.size()),
        [&log](int row) {
            const DrawLogEntry& e = log[row];
            return QStringList{QString::number(row + 1),
                               e.time,
                               e.event,
                               e.prizeId,
                               e.prizeName,
                               e.round,
                               e.title,
                               e.replaces};
        },
        Settings::exportCodec());
}

void DrawScreen::updateClock() {
    m_clock->setRawText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void DrawScreen::playCueFile(const QString& filePart) {
    m_startCueDue = false; // a draw's own cue is never replaced by the start tune
    m_cues->play(m_appDir + QStringLiteral("/Data/抽奖音乐") + filePart);
}

void DrawScreen::playCue(DrawCue cue) {
    switch (cue) {
    case DrawCue::Rolling:
        playCueFile(QStringLiteral("/抽奖进行中.mp3"));
        return;
    case DrawCue::Stopped:
        playCueFile(QStringLiteral("/抽奖停止.mp3"));
        return;
    case DrawCue::Results:
        playCueFile(QStringLiteral("/展示中奖名单.mp3"));
        return;
    }
}

void DrawScreen::stopCue() {
    m_cues->stop();
}
