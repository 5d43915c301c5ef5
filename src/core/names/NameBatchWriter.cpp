/*
 * Writes names to the store in timed pieces, one transaction per piece. runNameBatch creates a
 * NameBatchWriter and calls the item callback for each index, then itemDone, which commits once
 * the current piece has run long enough. m_counts and m_done advance with every item, and
 * m_durable and m_durableDone copy them at each successful commit. When a commit fails or the
 * engine rolls a piece back, the counters are restored from those copies, so the reported counts
 * are the ones of the last successful commit.
 */
#include "core/names/NameBatchWriter.h"

#include "core/store/Statements.h"
#include "core/store/Store.h"
#include "core/support/AppError.h"
#include "core/support/AsciiText.h"

#include <QElapsedTimer>
#include <algorithm>
#include <optional>

namespace {

// The monotonic clock in nanoseconds.
qint64 nowNs() {
    // A single clock shared by every writer and started on first use; only differences between its
    // readings matter.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.nsecsElapsed();
}

} // namespace

NameBatchWriter::NameBatchWriter(const Store& store, qint64 total, RunPause pause)
    : m_batch(std::make_unique<SqlBatch>(store.file())), m_pause(std::move(pause)), m_total(total) {
    const NameBatchStatements statements = store.prepareNameBatch(*m_batch);
    m_exists = statements.exists;
    m_insert = statements.insert;
    m_insertDetailed = statements.insertDetailed;
    m_pieceStart = nowNs();
}

NameBatchWriter::~NameBatchWriter() = default;

// After a failed statement: when the engine rolled the whole piece back, not
// only that statement, the counters return to the last commit.
void NameBatchWriter::checkPiece() {
    // If the batch is still in a transaction, only the failed statement was undone and the
    // counters stay. Otherwise the piece is gone, and m_lost makes runNameBatch stop.
    if (m_batch->inTransaction())
        return;
    m_lost = true;
    m_counts = m_durable;
    m_done = m_durableDone;
}

bool NameBatchWriter::exists(const QString& title) {
    try {
        return m_batch->hasRow(m_exists, {asciiLower(title)});
    } catch (const AppError&) {
        checkPiece();
        throw;
    }
}

bool NameBatchWriter::add(const QString& title) {
    const StatementResult r = m_batch->exec(m_insert, {title});
    if (r)
        return true;
    m_statementErrors << r.error;
    checkPiece();
    return false;
}

bool NameBatchWriter::add(const QString& title, const QString& group, std::optional<int> tickets,
                          const QString& photo) {
    // The plain insert is used when there is no detailed statement (m_insertDetailed negative) or
    // no extra data; a missing ticket count is passed as an empty string.
    if (m_insertDetailed < 0 || (group.isEmpty() && !tickets && photo.isEmpty()))
        return add(title);
    const QString count = tickets ? QString::number(*tickets) : QString();
    const StatementResult r = m_batch->exec(m_insertDetailed, {title, group, count, photo});
    if (r)
        return true;
    m_statementErrors << r.error;
    checkPiece();
    return false;
}

void NameBatchWriter::itemDone() {
    ++m_done;
    // A commit happens only once the piece has run m_pieceNs, not after every item.
    if (nowNs() - m_pieceStart < m_pieceNs)
        return;
    const qint64 commitStart = nowNs();
    commit();
    // Slow commits (a slow disk) get longer pieces, so they stay about a sixth of the run.
    const qint64 commitNs = nowNs() - commitStart;
    // For example, a 40 ms commit gives 200 ms pieces, if that lies within
    // kMinPieceMs..kMaxPieceMs.
    m_pieceNs = std::clamp(5 * commitNs, kMinPieceMs * 1000000, kMaxPieceMs * 1000000);
    // The pause callback is called only right after a commit, so the counts it sees are committed
    // ones.
    if (m_pause)
        m_pause(RunProgress{m_done, m_total, m_counts});
    m_pieceStart = nowNs();
}

void NameBatchWriter::commit() {
    try {
        m_batch->commit();
    } catch (const AppError&) {
        // A failed commit loses the whole piece, so the counters go back to the last commit before
        // the error is rethrown.
        m_counts = m_durable;
        m_done = m_durableDone;
        throw;
    }
    m_durable = m_counts;
    m_durableDone = m_done;
}

RunResult runNameBatch(const Store& store, qint64 total, const RunPause& pause,
                       const std::function<void(NameBatchWriter&, qint64)>& item,
                       const RunStop& stop) {
    RunResult result;
    std::optional<NameBatchWriter> writer;
    try {
        // When preparing the statements fails, the result holds only the error and zero counts.
        writer.emplace(store, total, pause);
    } catch (const AppError& e) {
        result.error = e.message();
        return result;
    }
    try {
        for (qint64 i = 0; i < total; ++i) {
            item(*writer, i);
            // A lost piece ends the loop before itemDone, so no further commit timing or pause
            // follows.
            if (writer->lost())
                break;
            writer->itemDone();
            // stop is asked only between items and never after the last one, so a run that reaches
            // the end is never marked stopped.
            if (stop && i + 1 < total && stop()) {
                result.stopped = true;
                break;
            }
        }
        // This commits the last, partial piece; the run is complete only if nothing was lost and
        // no stop came.
        writer->commit();
        result.complete = !writer->lost() && !result.stopped;
    } catch (const AppError& e) {
        result.error = e.message();
        // What this piece stored before the error is kept, as it would be
        // without a transaction.
        try {
            // An error from this second commit is swallowed, so the first error is the one
            // reported.
            writer->commit();
        } catch (const AppError&) {
        }
    }
    result.statementErrors = writer->statementErrors();
    result.counts = writer->durableCounts();
    result.done = writer->done();
    return result;
}
