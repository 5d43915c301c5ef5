#pragma once

#include <QProgressBar>
#include <QString>

struct RunProgress;
struct RunResult;

// The progress bar of a long run that stores names (the import, the number
// generator): empty at the start, following the run, full when it completed.
class RunProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit RunProgressBar(QWidget* parent = nullptr);

    void restart();
    void showProgress(const RunProgress& progress);
    // Full when the run completed; a run that stopped keeps where it stopped.
    void finish(const RunResult& result);
};

// After a run, one error box at most: the error that stopped the run, or the
// inserts that failed, each told in Chinese first (`action` names the run,
// e.g. "导入名单"), then the engine's text.
void reportRunErrors(const RunResult& result, const QString& action);
