/*
 * Serves a grid's rows for a participant list that holds only ids in display order, reading full
 * entries from the store just for the pages the grid paints. Up to kPagesKept pages of kPageRows
 * rows stay cached, and the least recently used page is dropped first. reorder discards every
 * cached page because positions then hold other ids. Sorting and searching by a text read each
 * entry through readRows, which streams the store in id order and maps each entry back to its
 * display rows, bracketed by the Reading callback. Long sorts run on another thread while the
 * KeepAlive callback is called.
 */
#include "ui/names/ParticipantRows.h"

#include "core/support/AppError.h"
#include "core/support/AsciiText.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <numeric>

namespace {

// Tells the window that the whole list is being read, until it goes.
struct ReadingScope {
    // Sends true on entry and false on exit, including when an exception leaves the scope; an
    // empty callback is skipped both times.
    explicit ReadingScope(const ParticipantRows::Reading& reading) : m_reading(reading) {
        if (m_reading)
            m_reading(true);
    }
    ~ReadingScope() {
        if (m_reading)
            m_reading(false);
    }
    // Copying is forbidden so each scope sends its true/false pair exactly once.
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;
    // Held by reference, so the callback must outlive the scope; here it is always the owning
    // ParticipantRows member.
    const ParticipantRows::Reading& m_reading;
};

} // namespace

ParticipantRows::ParticipantRows(const Store& store, std::vector<qint64> ids, Reading reading,
                                 KeepAlive keepAlive)
    : m_store(store), m_ids(std::move(ids)), m_numbers(m_ids.size()), m_reading(std::move(reading)),
      m_keepAlive(std::move(keepAlive)) {
    // Numbers start at 1 in loaded order: index 0 gets 1, index 4 gets 5. reorder permutes them
    // together with the ids, so each entry keeps its number after a sort.
    std::iota(m_numbers.begin(), m_numbers.end(), 1);
}

// Finds or reads the page holding a row. For example, row 700 lies in page 2 (700 / 256), which
// covers rows 512 to 767. Returns null when the store read fails, and caches nothing in that case.
const ParticipantRows::Page* ParticipantRows::page(int row) const {
    const int number = row / kPageRows;
    if (auto it = m_pages.find(number); it != m_pages.end()) {
        // Every hit stamps the page with a fresh clock value, so the smallest stamp marks the page
        // shown longest ago.
        it->used = ++m_clock;
        return &*it;
    }
    // At the limit, a linear scan over the cached pages removes the one with the oldest stamp
    // before the new page is read.
    if (m_pages.size() >= kPagesKept) {
        auto oldest = m_pages.begin();
        for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        m_pages.erase(oldest);
    }
    const size_t first = size_t(number) * kPageRows;
    // The last page may be shorter: with 1000 ids, page 3 runs from 768 to 1000 and holds 232
    // rows.
    const size_t end = std::min(m_ids.size(), first + kPageRows);
    const std::vector<qint64> ids(m_ids.begin() + qsizetype(first), m_ids.begin() + qsizetype(end));
    QList<Participant> read;
    try {
        read = m_store.participantsWithIds(ids);
    } catch (const AppError&) {
        return nullptr; // shown empty now, read again at the next paint
    }
    // The store may return entries in any order and may leave some out, so they are looked up by
    // id to lay them out in display order. The pointers point into read, which outlives the loop
    // below.
    QHash<qint64, const Participant*> byId;
    byId.reserve(read.size());
    for (const Participant& p : read)
        byId.insert(p.id, &p);
    Page p;
    p.used = ++m_clock;
    p.rows.reserve(qsizetype(ids.size()));
    for (qint64 id : ids) {
        // An entry deleted elsewhere meanwhile shows empty until the next load.
        const Participant* entry = byId.value(id);
        p.rows << (entry ? *entry : Participant{});
    }
    return &*m_pages.insert(number, std::move(p));
}

QString ParticipantRows::text(const Participant& p, int column) const {
    switch (column) {
    case Title:
        return p.title;
    case Prize:
        // A heading set for this prize id wins; otherwise the prize's own title is shown.
        return m_prizeHeadings.value(p.prizeId, p.prizeTitle);
    case Group:
        return p.group;
    case Tickets:
        // NULL counts as one ticket; another client's unusable value shows as it is.
        return p.tickets.isEmpty() && p.id != 0 ? QStringLiteral("1") : p.tickets;
    case Photo:
        return p.picName;
    default:
        return QString();
    }
}

QString ParticipantRows::cell(int column, int row) const {
    // Rows out of range yield empty text instead of indexing past the vectors.
    if (row < 0 || row >= rowCount())
        return QString();
    switch (column) {
    case Number:
        // Number and Id come from the in-memory vectors and never touch the store.
        return QString::number(m_numbers[size_t(row)]);
    case Id:
        return QString::number(m_ids[size_t(row)]);
    case Title:
    case Prize:
    case Group:
    case Tickets:
    case Photo:
        // row % kPageRows is the row's place inside its page, and value() yields an empty entry
        // past the page's end. A failed read leaves the cell empty; since nothing was cached, the
        // next paint reads the page again.
        if (const Page* p = page(row))
            return text(p->rows.value(row % kPageRows), column);
        return QString();
    default:
        return QString();
    }
}

// Works as a merge: the display positions sorted by id are walked alongside the store's entries,
// which must come in ascending id order.
void ParticipantRows::readRows(
    const std::function<void(int row, const Participant& entry)>& each) const {
    // The display positions by id, to meet the entries as the file gives
    // them: in id order.
    std::vector<std::pair<qint64, int>> byId(m_ids.size());
    for (size_t i = 0; i < m_ids.size(); ++i)
        byId[i] = {m_ids[i], int(i)};
    // Pairs sort by id, then by row, so a duplicated id hands out its rows in display order.
    std::sort(byId.begin(), byId.end());
    const ReadingScope reading(m_reading);
    auto next = byId.cbegin();
    // Example: shown ids [7, 3, 7] sort to (3,1), (7,0), (7,2). Entry 3 calls each for row 1,
    // entry 5 matches nothing, and entry 7 calls each for rows 0 and 2.
    m_store.forEachParticipant(
        [&](const Participant& p) {
            while (next != byId.cend() && next->first < p.id)
                ++next;
            for (; next != byId.cend() && next->first == p.id; ++next)
                each(next->second, p);
        },
        m_keepAlive);
}

std::vector<int> ParticipantRows::sortedOrder(int column, Qt::SortOrder order) {
    const size_t n = m_ids.size();
    // Columns outside Number..Photo have only empty cells, so no order is returned.
    if (column < Number || column > Photo)
        return {}; // every cell is empty: all rows are equal
    // Every key in one buffer, so a million of them cost a few tens of MB
    // while the sort runs.
    struct Key {
        double value = 0;
        qsizetype offset = 0;
        int length = 0;
        bool numeric = false;
    };
    // Keys are indexed by current row. A row whose entry the store no longer gives keeps the
    // default key, which compares as empty text.
    std::vector<Key> keys(n);
    QString texts;
    auto keep = [&](int row, const QString& text) {
        Key& k = keys[size_t(row)];
        // A key that passes isNumeric also keeps its parsed value for numeric comparison.
        k.numeric = isNumeric(text);
        if (k.numeric)
            k.value = text.toDouble();
        k.offset = texts.size();
        k.length = int(text.size());
        // Each key is an offset and length into one growing string, not one QString per row.
        texts += text;
    };
    if (column == Number || column == Id) {
        for (size_t i = 0; i < n; ++i)
            keep(int(i), cell(column, int(i)));
    } else {
        readRows([&](int row, const Participant& p) { keep(row, text(p, column)); });
    }
    std::vector<int> out(n);
    std::iota(out.begin(), out.end(), 0);
    const bool ascending = order == Qt::AscendingOrder;
    const QStringView all(texts);
    auto sort = [&] {
        // stable_sort keeps rows with equal keys in their current display order, so sorting by one
        // column after another keeps the earlier order among ties.
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
            const Key& x = keys[size_t(a)];
            const Key& y = keys[size_t(b)];
            // Two numeric keys compare by value, so 9 sorts before 10. Any other pair, such as 10
            // against abc, compares as text ignoring ASCII case.
            const int c = x.numeric && y.numeric
                              ? compareNumbers(x.value, y.value)
                              : compareIgnoringAsciiCase(all.mid(x.offset, x.length),
                                                         all.mid(y.offset, y.length));
            // Descending flips the comparison rather than reversing the result afterwards, which
            // keeps ties in their current order.
            return ascending ? c < 0 : c > 0;
        });
    };
    // With no keep-alive callback, or fewer than 50000 rows, the sort runs on this thread.
    if (!m_keepAlive || n < kSortBesideFrom) {
        sort();
        return out;
    }
    // A million keys take a while to sort: beside the screen, which repaints.
    const ReadingScope reading(m_reading);
    // The task uses keys, texts and out by reference; they stay valid because this thread waits
    // for it before returning.
    std::future<void> sorted = std::async(std::launch::async, sort);
    // Every 10 ms that the sort is still running, the keep-alive callback runs on this thread.
    while (sorted.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        m_keepAlive();
    // get() rethrows anything the sort threw.
    sorted.get();
    return out;
}

// order[i] is the current row to show at position i, as sortedOrder returns; every index must be
// within range.
void ParticipantRows::reorder(const std::vector<int>& order) {
    std::vector<qint64> ids(order.size());
    std::vector<int> numbers(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        ids[i] = m_ids[size_t(order[i])];
        numbers[i] = m_numbers[size_t(order[i])];
    }
    m_ids.swap(ids);
    m_numbers.swap(numbers);
    // Cached pages are keyed by position, and those positions now hold other ids.
    m_pages.clear();
}

int ParticipantRows::findLast(int column, const QString& lowered, bool partial) const {
    // An empty partial search would match every row, so it finds none.
    if (partial && lowered.isEmpty())
        return -1;
    auto matches = [&](const QString& text) {
        // Only the cell is lowered here; lowered must already be lowered the same way.
        const QString cell = asciiLower(text);
        return partial ? cell.contains(lowered) : cell == lowered;
    };
    if (column == Number || column == Id) {
        // Walking backwards makes the first match the last row.
        for (int row = rowCount() - 1; row >= 0; --row)
            if (matches(cell(column, row)))
                return row;
        return -1;
    }
    // Columns out of range are empty: only an exact search for empty text matches, and it gives
    // the last row.
    if (column < Title || column > Photo)
        return matches(QString()) ? rowCount() - 1 : -1;
    int found = -1;
    readRows([&](int row, const Participant& p) {
        // readRows visits rows in id order, not row order, so the largest matching row is kept
        // instead of stopping at the first match.
        if (row > found && matches(text(p, column)))
            found = row;
    });
    return found;
}

int ParticipantRows::findLastByTitleOrGroup(const QString& lowered) const {
    if (lowered.isEmpty())
        return -1;
    const ReadingScope reading(m_reading);
    // The store does the matching here. The binary_search below relies on hits being sorted
    // ascending.
    const std::vector<qint64> hits = m_store.idsHolding(lowered, m_keepAlive);
    if (hits.empty())
        return -1;
    // The bottom row that holds a hit wins, as in findLast.
    for (int row = rowCount() - 1; row >= 0; --row)
        if (std::binary_search(hits.cbegin(), hits.cend(), m_ids[size_t(row)]))
            return row;
    return -1;
}

int ParticipantRows::rowOfId(qint64 id) const {
    // A linear scan; for a duplicated id the first position is returned.
    const auto it = std::find(m_ids.cbegin(), m_ids.cend(), id);
    return it == m_ids.cend() ? -1 : int(it - m_ids.cbegin());
}
