#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

class SqlBatch;
class Store;

// Counters of one import or number generation.
struct NameCounts {
    qint64 stored = 0;
    qint64 duplicates = 0;
    qint64 empty = 0;    // import: blank lines
    qint64 excluded = 0; // generator: texts holding the excluded digits
    qint64 junk = 0;     // import: lines holding control characters, left out
    bool operator==(const NameCounts&) const = default;
};

struct RunProgress {
    qint64 done = 0; // items handled so far
    qint64 total = 0;
    NameCounts counts;
};

// Called between two durable pieces of a run: the place to repaint.
using RunPause = std::function<void(const RunProgress&)>;
// Asked after every item: true ends the run there, keeping what is stored.
using RunStop = std::function<bool()>;

struct RunResult {
    NameCounts counts; // what the database holds from this run
    qint64 done = 0;   // items handled, all of them when the run completed
    bool complete = false;
    bool stopped = false;        // ended early because the user asked
    QString error;               // why the run stopped early; empty otherwise
    QStringList statementErrors; // inserts that failed, each counted nowhere
};

// Stores participant texts the way the participant list does (the duplicate
// test folds ASCII letter case, then the insert), for runs of many texts.
// The work lands in small durable pieces: a piece is committed after about
// 15 ms of work (more when commits are slow, so they stay a small share of
// the run, never more than 200 ms), then `pause` runs with no transaction
// open. A run killed half way keeps every committed piece; the counters
// always describe what is committed.
class NameBatchWriter {
public:
    // Opens its own connection to the store's file; throws AppError.
    NameBatchWriter(const Store& store, qint64 total, RunPause pause);
    ~NameBatchWriter();

    // True when an entry with this text exists, ASCII letter case ignored;
    // entries stored earlier in this run count. Throws AppError.
    bool exists(const QString& title);
    // Stores a new entry. False when the insert failed (its error is kept).
    bool add(const QString& title);
    // Stores a new entry with its group (empty: none), ticket count (none:
    // NULL, which counts as 1) and photo file name (empty: none). Without the
    // columns in the file only the text is stored. False when the insert
    // failed (its error is kept).
    bool add(const QString& title, const QString& group, std::optional<int> tickets,
             const QString& photo = QString());
    // The counters of the current piece; the caller counts its items here.
    NameCounts& counts() { return m_counts; }
    // True when the engine dropped the open piece after an error: the counters
    // went back to the last commit and the run must stop.
    bool lost() const { return m_lost; }
    // The error texts of inserts that failed, in order.
    const QStringList& statementErrors() const { return m_statementErrors; }
    // One item handled: commits and pauses when the piece's time is up. Throws AppError.
    void itemDone();
    // Commits the rest. Throws AppError (the counters then show the last commit).
    void commit();

    qint64 done() const { return m_done; }
    const NameCounts& durableCounts() const { return m_durable; }

    // Time of work between two commits.
    static constexpr qint64 kMinPieceMs = 15;
    static constexpr qint64 kMaxPieceMs = 200;

private:
    void checkPiece();

    std::unique_ptr<SqlBatch> m_batch;
    int m_exists = -1;
    int m_insert = -1;
    int m_insertDetailed = -1;
    RunPause m_pause;
    qint64 m_total = 0;
    qint64 m_done = 0;
    qint64 m_durableDone = 0;
    qint64 m_pieceNs = kMinPieceMs * 1000000;
    qint64 m_pieceStart = 0;
    NameCounts m_counts;
    NameCounts m_durable;
    bool m_lost = false;
    QStringList m_statementErrors;
};

// Runs `item` for 0 .. total-1 with one writer, committing in pieces; stops
// early on a database error, or when `stop` says so (what is stored stays).
// Never throws.
RunResult runNameBatch(const Store& store, qint64 total, const RunPause& pause,
                       const std::function<void(NameBatchWriter&, qint64)>& item,
                       const RunStop& stop = {});
