#pragma once

#include "core/store/StatementResult.h"
#include "core/verify/Proof.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

class SqlBatch;

// A prize (award tier) as the view vb_Prize_HadNum shows it. The figures keep
// the text the database holds, so a value stored by another client is shown
// as it is; the draw reads them through the number accessors.
struct Prize {
    qint64 id = 0;
    QString title;
    QString allNum;
    QString perNum;
    QString hadNum;
    QString prizeTitle;
    QString picName;
    QString sort;
    // Only participants of these groups may win it (none: every group), and
    // never one of the excluded groups. Read from tb_Prize.Groups and
    // ExcludeGroups, one name a line.
    QStringList groups;
    QStringList excludedGroups;

    bool limited() const { return !groups.isEmpty() || !excludedGroups.isEmpty(); }
    // The limit as the prize list and the status line name it:
    // "仅限：市场部、研发部", "不含：行政部", both joined by "；"; empty
    // without a limit. `isolated` keeps each name's own writing direction.
    QString limitText(bool isolated = false) const;
    int allNumValue() const { return allNum.toInt(); }
    int perNumValue() const { return perNum.toInt(); }
    int hadNumValue() const { return hadNum.toInt(); }
    // True when AllNum and PerNum are whole numbers from 1 up that the draw
    // can count with. Another client may have stored anything there (a text,
    // a fraction, 10^12); such a prize cannot be drawn.
    bool hasDrawableFigures() const;
};

// The direction in which the draw walks the prizes by their Sort.
enum class PrizeOrder {
    Ascending,  // from the first prize of the list down (big prizes first)
    Descending, // from the last prize up (small prizes first)
};

// The next prize of the draw, and the prizes before it in the draw's order
// that have places outstanding but cannot be drawn: their figures are
// unusable (see hasDrawableFigures), or nobody of their groups may win now.
struct NextPrize {
    std::optional<Prize> prize; // none when no drawable prize has places outstanding
    QList<Prize> skipped;
    QList<Prize> nobodyEligible;
};

// The candidates of a round: the texts, and how many tickets each holds.
struct CandidatePool {
    QStringList titles;
    // One count a text, in the same order; empty when every count is 1.
    std::vector<int> tickets;
    // Entries whose stored ticket count was unusable and counts as 1: the
    // first kMaxUnusableTickets of them, and how many there are.
    struct UnusableTickets {
        QString title;
        QString stored;
    };
    QList<UnusableTickets> unusableTickets;
    qint64 unusableTicketCount = 0;
    static constexpr int kMaxUnusableTickets = 20;
};

// Places freed by voids that are drawn again before the draw goes on.
struct Replacement {
    Prize prize;
    int count = 0; // the voids not yet replaced, at most the places left
};

// What the prize editor stores.
struct PrizeInput {
    QString title;
    int allNum = 0;
    int perNum = 0;
    QString prizeTitle;
    QString picName;
    QStringList groups = {};         // none: every group may win it
    QStringList excludedGroups = {}; // groups that may not
};

// A participant entry as the participant list shows it.
struct Participant {
    qint64 id = 0;
    QString title;
    QString prizeTitle; // the title of the prize won; empty when none
    QString group;      // empty when none (or the file has no such column)
    // The ticket count as stored: empty for NULL; another client's unusable
    // value is kept as it is, so the list shows what is there.
    QString tickets;
    QString picName;    // the photo's file name in Data/人员照片; empty when none
    qint64 prizeId = 0; // the prize won; 0 when none
};

// A participant's group and tickets, as the participant list shows them.
struct NameDetails {
    qint64 id = 0;
    QString group;            // empty when none (NULL or an empty text)
    int tickets = 1;          // NULL and every unusable value count as 1
    bool ticketsValid = true; // false when the stored value was unusable
};

// A prize with its winners, for the results view.
struct PrizeResult {
    qint64 id = 0;
    QString title;
    QString allNum;
    QString prizeTitle;
    QStringList winners;
};

// An entry that holds a prize now, as the void asks about it.
struct Winner {
    QString title;
    qint64 prizeId = 0;
    QString prizeTitle; // the prize's Title (its award name); empty when the prize is gone
};

// Which clearing of every winner the draw log records.
enum class WinnersClearing {
    Restart,         // "重新开始抽奖" on the draw screen
    ClearWinners,    // "清空中奖记录" in the participant or the prize list
    ClearEverything, // "清空全部奖项和中奖记录" in the prize list
};

// What a void did.
enum class VoidOutcome {
    Voided,
    NotAWinner,  // the entry holds that prize no more (changed meanwhile)
    Unavailable, // the database has no void mark
    Failed,      // a statement failed; nothing changed (see the error)
};

// One row of the draw log, as the export writes it.
struct DrawLogEntry {
    QString time;
    QString event;
    QString prizeId;
    QString prizeName;
    QString round;
    QString title;
    QString replaces; // a replacement's voided winner; empty otherwise
};

// What recording a round did.
struct RoundRecord {
    // A failure records nothing of the round; the error text says why.
    StatementResult result;
    // False when the prize no longer exists: nobody was recorded.
    bool prizeFound = true;
    // Places the prize had left when the round was recorded.
    int placesLeft = 0;
    // The texts recorded as winners, in the order given.
    QStringList recorded;
    // Texts given that no entry holds any more (renamed or deleted meanwhile).
    QStringList missing;
};

// The prepared statements of a run that stores many entries.
struct NameBatchStatements {
    int exists = -1; // one parameter: the text folded to lower case in A-Z
    int insert = -1; // one parameter: the text
    // Four parameters: the text, the group, the ticket count and the photo
    // (an empty text stores NULL); -1 when the file has no such columns.
    int insertDetailed = -1;
};

// A verifiable draw's commitment that is not published yet, as the data file
// keeps it (so a restart resumes it).
struct OpenCommitment {
    Proof proof; // no audience number until it is confirmed; the events so far
    qint64 drawCount = 0;
    bool confirmed() const { return !proof.entropy.isEmpty(); }
};

// Called now and then during long reads, so the screen can keep repainting.
using KeepAlive = std::function<void()>;

// The draw's data, typed. One store is made at start and handed to everyone
// who reads or changes the data file; every statement the program runs is
// written here. Values go in as values (ids as integers, texts quoted here),
// never as pre-quoted text.
class Store {
public:
    // `dbFile` is relative to the program folder.
    explicit Store(QString dbFile);
    Store();

    const QString& file() const { return m_file; }

    // Creates the file with its schema when it is missing or empty; throws
    // AppError when that fails or the file cannot be read with the key.
    void ensure();
    // What the user is told when the draw log or the void mark could not be
    // added to the database (the draw then goes on without them); empty when
    // both are there.
    QString missingExtrasWarning() const;
    bool hasDrawLog() const;
    bool canVoid() const;

    // Prizes ----------------------------------------------------------------
    // Every prize in list order (ascending Sort).
    QList<Prize> prizes() const;
    // The first drawable prize with places outstanding in `order`, with the
    // undrawable ones passed over on the way. A prize limited to groups is
    // drawable while somebody may win it (`noRepeat` as for candidates()).
    NextPrize nextPrize(PrizeOrder order, bool noRepeat = true) const;
    // The first prize, in the draw's order, with voided places to draw again
    // and somebody who may win them.
    std::optional<Replacement> nextReplacement(PrizeOrder order, bool noRepeat = true) const;
    // The prize with this id as the view shows it now; none when it is gone.
    std::optional<Prize> prize(qint64 id) const;
    StatementResult addPrize(const PrizeInput& prize);
    StatementResult updatePrize(qint64 id, const PrizeInput& prize);
    // Deletes a prize and clears its winners (and the voids of it) in one
    // transaction, recorded in the draw log.
    StatementResult deletePrizeAndWinners(qint64 id);
    // Deletes every prize and clears every winner, in one transaction, recorded.
    StatementResult deleteAllPrizesAndWinners();
    // Swaps the prize whose Sort is `sort` with its neighbour in the list
    // order, in one transaction. Nothing happens at either end of the list.
    StatementResult movePrizeUp(qint64 id, qint64 sort);
    StatementResult movePrizeDown(qint64 id, qint64 sort);

    // The draw --------------------------------------------------------------
    // The texts of every entry that may win, never a NULL text (entries
    // without a prize when `noRepeat`), in no particular order. An entry whose
    // win was voided never may, until the winners are cleared.
    QStringList candidates(bool noRepeat, const KeepAlive& keepAlive = {}) const;
    // The candidates of a round of `prize`: only the entries of its groups,
    // never of its excluded ones, with their tickets.
    CandidatePool candidatePool(bool noRepeat, const Prize& prize,
                                const KeepAlive& keepAlive = {}) const;
    // True when somebody may win `prize` now.
    bool hasCandidates(bool noRepeat, const Prize& prize) const;
    // Records the entries with these texts as winners of the prize, all in one
    // transaction: the whole round or nothing. The prize's places are read
    // inside that transaction, so at most the places left at that moment are
    // recorded (the first texts given), and nobody when the prize is gone,
    // whatever else changed the prize meanwhile.
    // A replacement round (`replacement`) is logged as one, without a round
    // number, and takes its winners off the replacements due.
    RoundRecord recordRound(qint64 prizeId, const QStringList& titles, qint64 round,
                            bool replacement = false);
    // Clears every winner and every void, in one transaction, recorded as `why`.
    // Refused while a verifiable draw is open (its proof counts every winner).
    StatementResult clearAllWinners(WinnersClearing why);
    static QString clearRefusedWhileVerifying();
    // Every prize that has winners, in ascending Sort, with its winners.
    QList<PrizeResult> results(const KeepAlive& keepAlive = {}) const;
    // The entry with this id when it holds a prize now.
    std::optional<Winner> winner(qint64 nameId) const;
    // Takes the prize away from a winner and frees its place: the entry stays,
    // is drawn no more until the winners are cleared, and the draw log records
    // the void. Only while the entry still holds `prizeId`.
    VoidOutcome voidWinner(qint64 nameId, qint64 prizeId, QString* error);
    // The draw log, oldest first (empty when the database has none).
    QList<DrawLogEntry> drawLog() const;

    // Participants ----------------------------------------------------------
    // Every entry in id order, or the winners in prize order.
    QList<Participant> participants(bool winnersOnly) const;
    // The ids of the same entries in the same order, read in pieces with
    // `keepAlive` called in between: a million of them fit in a few MB.
    std::vector<qint64> participantIds(bool winnersOnly, const KeepAlive& keepAlive = {}) const;
    // The entries that have these ids, in no particular order; an id that no
    // entry has any more is left out.
    QList<Participant> participantsWithIds(const std::vector<qint64>& ids) const;
    // Every entry in id order, handed to `each` piece by piece.
    void forEachParticipant(const std::function<void(const Participant&)>& each,
                            const KeepAlive& keepAlive = {}) const;
    // True when an entry with this text exists, ASCII letter case ignored.
    bool nameExists(const QString& title) const;
    // The ids, ascending, of the entries whose text or group holds `lowered`
    // (already lowered in A-Z), ASCII letter case ignored.
    std::vector<qint64> idsHolding(const QString& lowered, const KeepAlive& keepAlive = {}) const;
    StatementResult addName(const QString& title);
    StatementResult updateName(qint64 id, const QString& title);
    StatementResult deleteName(qint64 id);
    // Deletes an entry that won `prizeId`, and records in the draw log, in the
    // same transaction, that the win was taken back the way a void is (when
    // the entry still holds that prize): its place is free again.
    StatementResult deleteWinner(qint64 nameId, qint64 prizeId);
    StatementResult deleteAllNames();
    // True when the file has the columns of a participant's group and tickets.
    bool hasNameDetails() const;
    // Group and tickets of every entry in id order (empty without the columns).
    QList<NameDetails> nameDetails() const;
    // The groups the entries belong to, each once, sorted; no empty name.
    QStringList groupNames() const;
    // Sets an entry's group; an empty text stores NULL.
    StatementResult updateNameGroup(qint64 id, const QString& group);
    // Sets an entry's ticket count; the caller checks it (Tickets::parse).
    StatementResult updateNameTickets(qint64 id, int tickets);
    // Sets an entry's photo (a file name in Data/人员照片); empty stores NULL.
    StatementResult updateNamePhoto(qint64 id, const QString& picName);
    // Sets the photo of every entry whose text is a key of `photos` (exact
    // text) to its value, in one transaction; returns how many entries took one.
    StatementResult setPhotosByTitle(const QHash<QString, QString>& photos, qint64* matched);
    // The photo files of these participant texts, in the same order: the
    // absolute path of an existing file in Data/人员照片, or an empty text
    // (no photo, a missing file, a name that is no plain file name).
    QStringList photoPaths(const QStringList& titles) const;
    // The stored texts of the entries whose text, folded in A-Z, is one of
    // `folded`: folded text -> stored text.
    QHash<QString, QString> titlesByFolded(const QStringList& folded) const;
    // Prepares on `batch` the statements of a run that stores many entries.
    NameBatchStatements prepareNameBatch(SqlBatch& batch) const;

    // Backup and restore (StoreBackup.cpp) -------------------------------------
    // Writes a consistent copy of the data file to `target` (absolute path)
    // with the engine's backup, encrypted with the same key: what was
    // committed at one moment, whatever another program records meanwhile.
    // An existing target is replaced only by a complete copy. Logged.
    StatementResult backupTo(const QString& target) const;
    // Why `file` cannot replace the data (not a data file of this program
    // with this key, damaged, the data file itself); none when it can.
    std::optional<QString> backupFileProblem(const QString& file) const;
    // Replaces the data with the backup `file`: the data replaced is first
    // kept beside the data file under a dated name (`keptAs`), then the
    // backup's pages are copied in as one unit. A refused or failed restore
    // changes nothing. Logged in the restored data.
    StatementResult restoreFrom(const QString& file, QString* keptAs);

    // The verifiable draw (StoreVerify.cpp) -----------------------------------
    // The participants with their group and tickets, and the prizes with
    // their groups, as the roster and prize texts list them (no group and one
    // ticket where the data file has no such columns).
    QList<VerifyScheme::RosterEntry> rosterEntries() const;
    QList<VerifyScheme::PrizeEntry> prizeEntries() const;
    bool commitmentOpen() const;
    // The events kept since the commitment.
    qsizetype verifyEventCount() const;
    // Entries holding a prize now, and entries whose win was voided.
    qint64 winnerCount() const;
    qint64 voidCount() const;
    std::optional<OpenCommitment> openCommitment() const;
    // Keeps a new commitment (texts, secret, card); refused while one is open.
    StatementResult beginCommitment(const Proof& commitment);
    // Stores the audience number; from then on the draws count.
    StatementResult confirmCommitment(const QString& entropy);
    // A prize added, changed or deleted while the commitment is open.
    StatementResult recordVerifyEvent(const ProofEvent& event);
    // Records the winners of a draw event and the event itself in one
    // transaction: every winner or nothing (no partial round in this mode).
    RoundRecord recordVerifiableRound(const ProofEvent& draw, bool replacement = false);
    // voidWinner with the void's event in the same transaction.
    VoidOutcome voidVerifiableWinner(qint64 nameId, qint64 prizeId, QString* error);
    // Ends the commitment once its proof is written: the secret and the
    // events leave the data file.
    StatementResult endCommitment();
    // The statements that keep an event, for a caller's own transaction.
    QStringList verifyEventStatements(const ProofEvent& event) const;

private:
    StatementResult run(const QStringList& lines) const;
    StatementResult runClearing(const QString& event, const QString& prizeId,
                                const QStringList& statements) const;
    StatementResult swapPrize(qint64 id, qint64 sort, int step) const;
    // Fills in the groups of the prizes from tb_Prize (one statement).
    void readPrizeGroups(QList<Prize>& prizes) const;
    // The conditions on tb_Name of who may win `prize` (none: anyone), with
    // the group names appended to `values`.
    QStringList eligibleConditions(bool noRepeat, const Prize* prize, QVariantList* values) const;
    qint64 maxSort() const;

    QString m_file;
};

// An id as the lists hold it (the hidden id cell); none for a row that was
// never stored or a text that is no id.
std::optional<qint64> parseId(const QString& text);
