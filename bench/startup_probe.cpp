// Start-up to the first painted window, the program's draw screen against a
// bare window showing one Chinese label. Run without arguments it starts
// itself as a child for each case a number of times, from a scratch program
// folder, and prints the medians: from starting the child process to the
// child's first painted frame. The child ("draw" or "label") goes through the
// same start-up as the program's main() and says when its window has painted,
// with the time each step took since main() began.
#include "app/AppRoot.h"
#include "app/StartUp.h"
#include "core/support/ProgramFolder.h"
#include "core/support/ProgramLock.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Resources.h"
#include "ui/draw/DrawScreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QElapsedTimer g_clock; // since main() began
QStringList g_steps;

void mark(const char* step) {
    g_steps << QStringLiteral("%1=%2")
                   .arg(QLatin1String(step))
                   .arg(g_clock.nsecsElapsed() / 1e6, 0, 'f', 1);
}

// Says "painted" once `window` has finished its first frame; then, once
// `complete` holds (checked after the work queued behind that frame), says
// "complete" and ends the process.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(
        QWidget* window, std::function<bool()> complete = [] { return true; })
        : m_window(window), m_complete(std::move(complete)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_seen && event->type() == QEvent::Paint && watched == m_window) {
            m_seen = true;
            mark("first_paint");
            // Runs once the whole frame (children included) is painted and
            // flushed, before the start-up work queued behind it.
            QTimer::singleShot(0, qApp, [this] {
                mark("frame_done");
                std::printf("painted %s\n", qPrintable(g_steps.join(u' ')));
                std::fflush(stdout);
                waitForComplete();
            });
        }
        return false;
    }

private:
    void waitForComplete() {
        QTimer::singleShot(0, qApp, [this] {
            if (!m_complete())
                return waitForComplete();
            mark("complete");
            std::printf("complete %s\n", qPrintable(g_steps.join(u' ')));
            std::fflush(stdout);
            std::_Exit(0); // the start-up is measured, not the shut-down
        });
    }

    QWidget* m_window;
    std::function<bool()> m_complete;
    bool m_seen = false;
};

int runLabel(int argc, char** argv) {
    QApplication app(argc, argv);
    mark("app");
    QLabel label(QStringLiteral("抽奖"));
    FirstPaint watch(&label);
    label.show();
    mark("shown");
    return app.exec();
}

// The program's main(), step by step. The data file is opened and the other
// windows are made after the first frame: "complete" tells when.
int runDraw(int argc, char** argv, const QString& folder) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorva"));
    setProgramFolder(folder);
    initResources();
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/prize.png")));
    Dialogs::installToolkitTranslation();
    mark("app");
    ProgramLock lock;
    if (!claimProgramFolder(lock))
        return 1;
    AppRoot root(AppRoot::Start::AfterFirstFrame);
    mark("window");
    FirstPaint watch(root.drawScreen(), [&root] { return root.startUpFinished(); });
    root.drawScreen()->showMaximized();
    mark("shown");
    return app.exec();
}

struct Run {
    double wallMs = 0;     // to the first painted frame
    double completeMs = 0; // to the data file open and every window made
    QString steps;
};

Run runChild(const QString& mode, const QString& folder) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer wall;
    wall.start();
    child.start(QCoreApplication::applicationFilePath(), {mode, folder});
    Run run;
    while (child.canReadLine() || child.waitForReadyRead(10000)) {
        const QByteArray line = child.readLine();
        if (line.startsWith("painted")) {
            run.wallMs = wall.nsecsElapsed() / 1e6;
            run.completeMs = run.wallMs; // a bare label has nothing more to do
        } else if (line.startsWith("complete")) {
            run.completeMs = wall.nsecsElapsed() / 1e6;
        } else {
            continue;
        }
        run.steps = QString::fromUtf8(line.mid(line.indexOf(' ') + 1)).trimmed();
        if (line.startsWith("complete") || mode == QLatin1String("label"))
            break;
    }
    child.waitForFinished(10000);
    return run;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

int compare(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = 9;
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    // The program's pictures and sounds, as beside the built program.
    QProcess::execute(QStringLiteral("cp"),
                      {QStringLiteral("-r"), QStringLiteral(QUORVA_DATA_DIR), folder + "Data"});
    QList<double> draw, complete, label;
    QString drawSteps, labelSteps;
    runChild(QStringLiteral("draw"), folder); // makes the database, warms the caches
    runChild(QStringLiteral("label"), folder);
    for (int i = 0; i < runs; ++i) {
        const Run d = runChild(QStringLiteral("draw"), folder);
        const Run l = runChild(QStringLiteral("label"), folder);
        draw << d.wallMs;
        complete << d.completeMs;
        label << l.wallMs;
        drawSteps = d.steps;
        labelSteps = l.steps;
    }
    const double d = median(draw), l = median(label);
    std::printf("platform %s, median of %d runs, from process start to the first painted frame\n",
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "default"
                                                     : qgetenv("QT_QPA_PLATFORM").constData(),
                runs);
    std::printf("  draw screen  %7.1f ms   (last run, ms since main: %s)\n", d,
                qPrintable(drawSteps));
    std::printf("  Chinese label %6.1f ms   (last run, ms since main: %s)\n", l,
                qPrintable(labelSteps));
    std::printf("  ratio %.2fx\n", l > 0 ? d / l : 0.0);
    std::printf("  draw screen complete (data file open, every window made) %.1f ms\n",
                median(complete));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    g_clock.start();
    if (argc >= 3 && qstrcmp(argv[1], "draw") == 0)
        return runDraw(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc >= 2 && qstrcmp(argv[1], "label") == 0)
        return runLabel(argc, argv);
    return compare(argc, argv);
}
