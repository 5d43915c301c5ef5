#pragma once

#include <QProgressBar>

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

// After a run: every insert that failed in a box of its own, then the error
// that stopped the run, thrown to the action's error box.
void reportRunErrors(const RunResult& result);
