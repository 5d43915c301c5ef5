#include "app/StartUp.h"

#include "core/store/Store.h"
#include "core/support/ProgramLock.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/UserAction.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <memory>

const char* const kAlreadyRunningText =
    "Quorva抽奖软件已经在运行：这个程序文件夹正被另一个抽奖窗口使用。\r"
    "两个窗口同时抽奖会重复抽取名额，所以本次启动将退出；请切换到已经打开的抽奖窗口。";

namespace {
// A check that ends sooner shows no progress at all.
constexpr int kShowProgressAfterMs = 300;

std::unique_ptr<QWidget> makeCheckProgress() {
    auto window =
        std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint |
                                               Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setObjectName(QStringLiteral("frmStartCheck"));
    window->setWindowTitle(QStringLiteral("Quorva抽奖软件"));
    window->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(window.get());
    auto* text = new QLabel(QStringLiteral("正在打开并检查数据文件，请稍候…"), window.get());
    text->setObjectName(QStringLiteral("lblStartCheck"));
    layout->addWidget(text);
    auto* bar = new QProgressBar(window.get());
    bar->setObjectName(QStringLiteral("pbStartCheck"));
    bar->setRange(0, 0); // the engine does not say how far it is
    layout->addWidget(bar);
    return window;
}

// Opens and checks the data file on a thread of its own: on a large file the
// engine's check takes seconds, during which the screen keeps painting and,
// after a moment, says what is going on.
void ensureOffTheScreensThread(Store& store) {
    if (!qApp || QThread::currentThread() != qApp->thread()) {
        store.ensure();
        return;
    }
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&store, &failure] {
        try {
            store.ensure();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    std::unique_ptr<QWidget> progress;
    QTimer showProgress;
    showProgress.setSingleShot(true);
    QObject::connect(&showProgress, &QTimer::timeout, &loop, [&progress] {
        progress = makeCheckProgress();
        progress->show();
    });
    worker->start();
    showProgress.start(kShowProgressAfterMs);
    // Nothing may read the data file meanwhile: the user's keys and clicks
    // wait until the program is complete.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    progress.reset();
    if (failure)
        std::rethrow_exception(failure);
}
} // namespace

bool claimProgramFolder(ProgramLock& lock) {
    if (lock.tryLock() != ProgramLock::Outcome::HeldElsewhere)
        return true; // held here, or no lock possible on this folder: nothing to tell
    showError(QString::fromUtf8(kAlreadyRunningText));
    return false;
}

bool openDataFile(Store& store) {
    if (!runUserAction([&store] { ensureOffTheScreensThread(store); }))
        return false;
    // The draw log and the void mark: when they cannot be added the draw
    // goes on without them.
    runUserAction([&store] {
        const QString warning = store.missingExtrasWarning();
        if (!warning.isEmpty())
            showError(warning);
    });
    return true;
}
