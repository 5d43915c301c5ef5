/*
 * Drives a storing run's progress bar in 1000 steps and, after the run, turns its result into at
 * most one error box. reportRunErrors reports the error that stopped the run if there is one, and
 * otherwise the inserts that failed.
 */
#include "ui/names/RunProgressBar.h"

#include "core/names/NameBatchWriter.h"
#include "ui/common/MessageBoxes.h"

namespace {
// The bar counts in thousandths, so 1 done of 3 shows as 333.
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
    // A total of 0 leaves the bar where it is and avoids a division by zero. Example: 250 done of
    // 1000 sets 250.
    if (progress.total > 0)
        setValue(int(progress.done * kSteps / progress.total));
}

void RunProgressBar::finish(const RunResult& result) {
    if (result.complete)
        setValue(kSteps);
}

void reportRunErrors(const RunResult& result, const QString& action) {
    const qsizetype failed = result.statementErrors.size();
    // With no stopping error and no failed insert, no box is shown.
    if (result.error.isEmpty() && failed == 0)
        return;
    const QString stored = QString::number(result.counts.stored);
    // A stopped run says whether any records were kept and how many. The first failed insert's
    // text, if any, follows the engine's error.
    if (!result.error.isEmpty()) {
        QString notDone = action + QStringLiteral("没有完成：");
        notDone += result.counts.stored > 0 ? QStringLiteral("已保存的 ") + stored +
                                                  QStringLiteral(" 条记录保留，其余没有保存")
                                            : QStringLiteral("没有保存任何记录");
        QString engine = result.error;
        if (failed > 0)
            engine += QStringLiteral("\n\n另有 ") + QString::number(failed) +
                      QStringLiteral(" 条记录未能保存：") + result.statementErrors.first();
        showStoreError(notDone, engine);
        return;
    }
    // Only inserts failed: the first one's text is shown, plus the total count when more than one
    // failed.
    QString engine = result.statementErrors.first();
    if (failed > 1)
        engine += QStringLiteral("\n\n（共 ") + QString::number(failed) +
                  QStringLiteral(" 条记录出错，这里只列出第一条。）");
    showStoreError(action + QStringLiteral("时有 ") + QString::number(failed) +
                       QStringLiteral(" 条记录未能保存（其余 ") + stored +
                       QStringLiteral(" 条已保存）"),
                   engine);
}
