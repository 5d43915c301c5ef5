// The program under an event's largest load: 1,000,000 participants and
// 1,000 prizes. Goes through start, opening the participant list, starting a
// round, stopping a round of 100 and building the results, as the user does
// (key presses on the draw screen, the menu's signals), and prints for each
// step its time, the longest stretch in which the screen could not repaint
// (no event was handled), and the resident memory after it.
// Arguments: [participants] [prizes]; 1000000 and 1000 by default.
#include "app/AppRoot.h"
#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Statements.h"
#include "core/store/Store.h"
#include "core/support/ProgramFolder.h"
#include "ui/common/Dialogs.h"
#include "ui/common/GridAdapter.h"
#include "ui/draw/DrawScreen.h"
#include "ui/names/NameListWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <optional>

namespace {

// Resident and peak resident memory in MB, from /proc/self/status.
std::pair<double, double> residentMB() {
    QFile f(QStringLiteral("/proc/self/status"));
    double rss = 0, hwm = 0;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() < 2)
                continue;
            if (parts[0] == "VmRSS:")
                rss = parts[1].toDouble() / 1024.0;
            else if (parts[0] == "VmHWM:")
                hwm = parts[1].toDouble() / 1024.0;
        }
    return {rss, hwm};
}

// The longest time between two handled events: a 5 ms timer notes every
// firing; while a step runs without handling events it cannot fire.
class FreezeWatch : public QObject {
public:
    FreezeWatch() {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { note(); });
        m_timer.start();
    }
    void begin() {
        m_longest = 0;
        m_last.start();
    }
    void note() {
        m_longest = std::max(m_longest, m_last.nsecsElapsed() / 1e6);
        m_last.restart();
    }
    double longest() {
        note();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_last;
    double m_longest = 0;
};

// Handles events until `done` or `limitMs` passed.
void pumpUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Notes when `window` handled its first paint, and runs `then` at that moment.
class PaintSeen : public QObject {
public:
    explicit PaintSeen(QWidget* window, std::function<void()> then = {})
        : m_window(window), m_then(std::move(then)) {
        qApp->installEventFilter(this);
    }
    ~PaintSeen() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted && watched == m_window && event->type() == QEvent::Paint) {
            painted = true;
            if (m_then)
                m_then();
        }
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_then;
};

struct Step {
    QElapsedTimer timer;
    FreezeWatch& watch;
    Step(FreezeWatch& w) : watch(w) {
        watch.begin();
        timer.start();
    }
    // Ends the step now; report() then gives these figures.
    void end() {
        m_endMs = timer.nsecsElapsed() / 1e6;
        m_endFrozen = watch.longest();
    }
    void report(const char* name) {
        const double ms = m_endMs >= 0 ? m_endMs : timer.nsecsElapsed() / 1e6;
        const double frozen = m_endMs >= 0 ? m_endFrozen : watch.longest();
        const auto [rss, hwm] = residentMB();
        std::printf("| %-34s | %9.0f | %9.0f | %8.0f | %8.0f |%s\n", name, ms, frozen, rss, hwm,
                    frozen > 1000 ? " FROZEN > 1 s" : "");
        std::fflush(stdout);
    }

private:
    double m_endMs = -1;
    double m_endFrozen = 0;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int names = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const int prizes = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    Dialogs::Script::install(); // questions are answered No, messages recorded

    QTemporaryDir dir;
    setProgramFolder(dir.path() + '/');
    QElapsedTimer setup;
    setup.start();
    ensureDatabase();
    execSql(QStringLiteral("insert into tb_Name(Title) with recursive c(x) as "
                           "(select 1 union all select x + 1 from c where x < %1) "
                           "select '参选人' || x from c")
                .arg(names),
            kDatabaseFile);
    execSql(QStringLiteral("insert into tb_Prize(Title, AllNum, PerNum, PrizeTitle, PicName, Sort) "
                           "with recursive c(x) as (select 1 union all select x + 1 from c "
                           "where x < %1) select '奖项' || x, 100, 100, '奖品' || x, '', x from c")
                .arg(prizes),
            kDatabaseFile);
    closeDatabaseConnections();
    std::printf("%d participants, %d prizes of 100 places (100 a round); data made in %.1f s, "
                "file %.0f MB\n\n",
                names, prizes, setup.elapsed() / 1000.0,
                QFile(appFilePath(kDatabaseFile)).size() / 1048576.0);
    std::printf("| %-34s | %9s | %9s | %8s | %8s |\n", "step", "time ms", "frozen ms", "RSS MB",
                "peak MB");
    std::printf("|%s|%s|%s|%s|%s|\n", QByteArray(36, '-').constData(),
                QByteArray(11, '-').constData(), QByteArray(11, '-').constData(),
                QByteArray(10, '-').constData(), QByteArray(10, '-').constData());

    FreezeWatch watch;
    {
        const auto [rss, hwm] = residentMB();
        std::printf("| %-34s | %9s | %9s | %8.0f | %8.0f |\n", "(before start)", "", "", rss, hwm);
    }

    // Start: as main() does, to the first painted draw screen, then to the
    // data file checked and every window made.
    Step start(watch);
    std::optional<Step> complete;
    AppRoot root(AppRoot::Start::AfterFirstFrame);
    DrawScreen* screen = root.drawScreen();
    {
        // The rest of the start-up follows this frame at once, possibly
        // within the same round of events: the step ends at the paint.
        PaintSeen seen(screen, [&] {
            start.end();
            complete.emplace(watch);
        });
        screen->showMaximized();
        pumpUntil([&] { return root.startUpFinished(); }, 60000);
    }
    start.report("start to first painted draw screen");
    complete->report("then data file checked, windows made");
    pumpUntil([] { return false; }, 300);

    // Open the participant list from the draw screen's menu.
    Step open(watch);
    {
        PaintSeen seen(root.nameList());
        Q_EMIT screen->namesWanted();
        pumpUntil([&] { return seen.painted; }, 120000);
        QApplication::processEvents();
    }
    open.report("open participant list (painted)");
    NameListWindow* list = root.nameList();
    GridAdapter* grid = list->adapter();
    std::printf("|   rows in the grid: %d\n", grid->rowCount());

    // Scroll to the end of the list, as dragging the scroll bar does.
    {
        Step scroll(watch);
        auto* view = list->findChild<QTableView*>(QStringLiteral("vst"));
        view->scrollToBottom();
        QApplication::processEvents();
        scroll.report("scroll to the last row (painted)");
        std::printf("|   last row: %s\n", qPrintable(grid->cell(2, grid->rowCount() - 1)));
    }
    // A header click on the display text: the first click sorts descending.
    {
        Step sort(watch);
        grid->headerClick(Qt::LeftButton, 2);
        QApplication::processEvents();
        sort.report("sort by display text (header)");
        std::printf("|   first row after the sort: %s\n", qPrintable(grid->cell(2, 0)));
    }
    // "查找": the last row that holds the text.
    {
        Dialogs::Script::answerInput(QStringLiteral("参选人12345"));
        Step find(watch);
        list->findChild<QPushButton*>(QStringLiteral("btnSearch"))->click();
        QApplication::processEvents();
        find.report("find (查找) a text");
        std::printf("|   found: row %d, %s\n", grid->focusedRow(),
                    qPrintable(grid->cell(2, grid->focusedRow())));
    }
    // "导出全部名单" as text, over a file that exists.
    {
        const QString path = dir.path() + QStringLiteral("/all.txt");
        QFile(path).open(QIODevice::WriteOnly);
        Dialogs::Script::answerSaveFile(path);
        Dialogs::Script::answerYes(true);
        Step exportAll(watch);
        list->findChild<QPushButton*>(QStringLiteral("btnExportAll"))->click();
        exportAll.report("export all names (text file)");
        std::printf("|   file: %.0f MB\n", QFile(path).size() / 1048576.0);
    }
    list->hide();
    pumpUntil([] { return false; }, 300);

    // Space: the first prize is selected when the screen waits for it.
    screen->activateWindow();
    if (screen->state() == DrawState::Idle) {
        Step select(watch);
        QTest::keyClick(screen, Qt::Key_Space);
        select.report("select the first prize (Space)");
    }
    // Space: the round starts (the pool loads) and rolls.
    Step startRound(watch);
    QTest::keyClick(screen, Qt::Key_Space);
    startRound.report("start a round (Space, pool loaded)");
    Step firstTick(watch);
    pumpUntil([&] { return !screen->session().picks().isEmpty(); }, 5000);
    firstTick.report("  to the first picks on the screen");
    Step rolling(watch);
    pumpUntil([] { return false; }, 2000);
    rolling.report("  rolling for 2 s (100 ms ticks)");
    std::printf("|   picks on the screen: %lld, ticks: %d\n",
                qint64(screen->session().picks().size()), screen->session().tickCount());

    // Space: the round of 100 is recorded.
    Step stop(watch);
    QTest::keyClick(screen, Qt::Key_Space);
    stop.report("stop a round of 100 (Space)");
    const qint64 winners = queryTable(QStringLiteral("select count(*) from tb_Name "
                                                     "where PrizeID is not null"),
                                      kDatabaseFile)
                               .fieldAsInteger();
    std::printf("|   winners recorded: %lld\n", winners);
    pumpUntil([] { return false; }, 300);

    // The menu's "显示中奖名单": every prize's winners scroll up the screen.
    Step results(watch);
    screen->showAllResults();
    QApplication::processEvents();
    results.report("build and show the results");
    pumpUntil([] { return false; }, 300);

    std::printf("\nmessages shown: %lld\n", qint64(Dialogs::Script::log().size()));
    for (const Dialogs::Asked& a : Dialogs::Script::log())
        std::printf("  %s\n", qPrintable(a.text.left(200)));
    std::fflush(stdout);
    std::_Exit(0); // tearing down a million rows is not part of the measure
}
