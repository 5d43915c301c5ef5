#include "ui/names/RunProgressBar.h"

#include "core/names/NameBatchWriter.h"
#include "core/support/AppError.h"
#include "ui/common/MessageBoxes.h"

namespace {
constexpr int kSteps = 1000;
}

RunProgressBar::RunProgressBar(QWidget* parent) : QProgressBar(parent) {
    setObjectName(QStringLiteral("prgProgress"));
    setRange(0, kSteps);
    setValue(0);
    setTextVisible(false);
}

void RunProgressBar::restart() {
    setValue(0);
}

void RunProgressBar::showProgress(const RunProgress& progress) {
    if (progress.total > 0)
        setValue(int(progress.done * kSteps / progress.total));
}

void RunProgressBar::finish(const RunResult& result) {
    if (result.complete)
        setValue(kSteps);
}

void reportRunErrors(const RunResult& result) {
    for (const QString& error : result.statementErrors)
        showPlainMessage(error);
    if (!result.error.isEmpty())
        throw AppError(result.error);
}
