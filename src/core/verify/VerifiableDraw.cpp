/*
 * Builds the events a proof records and replays them against the state of a committed draw.
 * loadRoster and loadPrizes parse the two texts strictly: roster entries in byte order with group
 * indices, and each prize's rule keyed by id. setSeed must come before drawWinners. pool filters
 * entries by a prize's groups and the out flag. drawWinners ranks that pool with a key from the
 * seed and the next draw number. apply moves the state on by one event.
 */
#include "core/verify/VerifiableDraw.h"

#include <QSet>

using namespace VerifyScheme;

// Each factory sets only the fields its type uses; the rest keep defaults, which the equality
// operator also compares.
ProofEvent ProofEvent::draw(qint64 n, qint64 prizeId, int count, const QStringList& winners) {
    ProofEvent e;
    e.type = Type::Draw;
    e.n = n;
    e.prizeId = prizeId;
    e.count = count;
    e.winners = winners;
    return e;
}

ProofEvent ProofEvent::voided(const QString& title, qint64 prizeId) {
    ProofEvent e;
    e.type = Type::Void;
    e.title = title;
    e.prizeId = prizeId;
    return e;
}

ProofEvent ProofEvent::prizeChanged(const QByteArray& line) {
    ProofEvent e;
    e.type = Type::Prize;
    e.line = line;
    return e;
}

ProofEvent ProofEvent::prizeDeleted(qint64 prizeId) {
    ProofEvent e;
    e.type = Type::Prize;
    e.prizeId = prizeId;
    e.deleted = true;
    return e;
}

namespace {

// A whole number written as plain digits (no sign, no leading zero).
bool readCount(const QByteArray& text, qint64* value) {
    // At most 18 digits keeps the value within qint64. A leading zero is refused so each number
    // has one spelling: "0" passes and "07" fails.
    if (text.isEmpty() || text.size() > 18 || (text.size() > 1 && text[0] == '0'))
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    *value = text.toLongLong();
    return true;
}

std::optional<QList<QByteArray>> readGroups(const QByteArray& field) {
    QList<QByteArray> out;
    // An empty field means no groups rather than one empty group; for allowed, groupsAllowed reads
    // that as every group.
    if (field.isEmpty())
        return out;
    for (const QByteArray& part : field.split('|')) {
        const std::optional<QByteArray> name = unesc(part);
        if (!name)
            return std::nullopt;
        out << *name;
    }
    return out;
}

// A line or title as an error names it: escaped, so the message is one line.
QString lineText(const QByteArray& line) {
    return QString::fromUtf8(esc(line));
}
QString titleText(const QString& title) {
    return QString::fromUtf8(esc(title));
}

} // namespace

bool VerifiableDraw::readPrizeLine(const QByteArray& line, qint64* id, PrizeRule* rule,
                                   QString* error) const {
    const QList<QByteArray> f = line.split('\t');
    PrizeEntry p;
    std::optional<QList<QByteArray>> allowed, excluded;
    // The seven tab fields are the id, four escaped texts (sort, title, allNum, perNum), then the
    // allowed and excluded groups.
    bool ok = f.size() == 7 && readCount(f[0], &p.id);
    std::optional<QByteArray> texts[4];
    for (int i = 0; ok && i < 4; ++i)
        ok = (texts[i] = unesc(f[i + 1])).has_value();
    if (ok) {
        allowed = readGroups(f[5]);
        excluded = readGroups(f[6]);
        ok = allowed && excluded;
    }
    if (ok) {
        p.sort = QString::fromUtf8(*texts[0]);
        p.title = QString::fromUtf8(*texts[1]);
        p.allNum = QString::fromUtf8(*texts[2]);
        p.perNum = QString::fromUtf8(*texts[3]);
        for (const QByteArray& g : *allowed)
            p.allowed << QString::fromUtf8(g);
        for (const QByteArray& g : *excluded)
            p.excluded << QString::fromUtf8(g);
        // Only the one way of writing a prize counts, so a line and its hash
        // stand for one prize.
        ok = prizeLine(p) == line;
    }
    if (!ok) {
        *error = QStringLiteral("malformed prize line: %1").arg(lineText(line));
        return false;
    }
    *id = p.id;
    rule->line = line;
    qint64 all = -1;
    // AllNum counts as places only when it is plain digits up to 1000000000; otherwise it is
    // stored as -1, which placesLeft passes on.
    rule->allNum = readCount(*texts[2], &all) && all <= 1000000000 ? int(all) : -1;
    rule->allowed = *allowed;
    rule->excluded = *excluded;
    return true;
}

bool VerifiableDraw::load(const QByteArray& rosterText, const QByteArray& prizeText,
                          QString* error) {
    *this = VerifiableDraw();
    // Resetting the whole object also clears the seed and the last draw number, which neither
    // loader touches.
    return loadRoster(rosterText, error) && loadPrizes(prizeText, error);
}

bool VerifiableDraw::loadRoster(const QByteArray& rosterText, QString* error) {
    m_entries.clear();
    m_byTitle.clear();
    m_groupNames.clear();
    const QByteArray rosterHead = "quorva-roster 1\n";
    // The final line feed guarantees that indexOf below finds one for every line, so end is never
    // -1.
    if (!rosterText.startsWith(rosterHead) || !rosterText.endsWith('\n')) {
        *error = QStringLiteral("the roster does not begin with \"quorva-roster 1\" or its last "
                                "line has no line feed");
        return false;
    }
    QHash<QByteArray, int> groupIndex;
    QByteArray previous;
    qsizetype at = rosterHead.size();
    m_entries.reserve(size_t(rosterText.count('\n')));
    while (at < rosterText.size()) {
        const qsizetype end = rosterText.indexOf('\n', at);
        const QByteArray line = rosterText.mid(at, end - at);
        at = end + 1;
        const QList<QByteArray> f = line.split('\t');
        qint64 tickets = 0;
        std::optional<QByteArray> title, group;
        // An empty line splits into one field and fails here.
        bool ok = f.size() == 3 && (title = unesc(f[0])) && (group = unesc(f[1])) &&
                  readCount(f[2], &tickets) && tickets >= 1 && tickets <= kMaxTickets;
        if (!ok) {
            *error = QStringLiteral("malformed roster line: %1").arg(lineText(line));
            return false;
        }
        // Duplicates are judged on the unescaped title, the same key apply uses to look up
        // winners.
        if (m_byTitle.contains(*title)) {
            *error = QStringLiteral("the roster names twice: %1").arg(lineText(*title));
            return false;
        }
        // The strict order on raw line bytes also rejects a repeated line; the first line is
        // exempt because previous starts null.
        if (!previous.isNull() && !(previous < line)) {
            *error = QStringLiteral("roster lines not in ascending byte order at: %1")
                         .arg(lineText(line));
            return false;
        }
        previous = line;
        // Group indices follow the order of first appearance; groupsAllowed maps them back to
        // names.
        auto g = groupIndex.constFind(*group);
        if (g == groupIndex.cend()) {
            g = groupIndex.insert(*group, int(m_groupNames.size()));
            m_groupNames << *group;
        }
        Entry e;
        // The escaped form is kept because pool passes it to the scheme.
        e.escapedTitle = f[0];
        e.group = *g;
        e.tickets = int(tickets);
        m_byTitle.insert(*title, qsizetype(m_entries.size()));
        m_entries.push_back(e);
    }
    return true;
}

bool VerifiableDraw::loadPrizes(const QByteArray& prizeText, QString* error) {
    m_prizes.clear();
    m_held.clear();
    const QList<QByteArray> lines = prizeText.split('\n');
    // Splitting a text that ends in a line feed leaves an empty last element, so the minimum is
    // header, norepeat line and that empty tail.
    if (!prizeText.endsWith('\n') || lines.size() < 3 || lines[0] != "quorva-prizes 1" ||
        (lines[1] != "norepeat=1" && lines[1] != "norepeat=0")) {
        *error = QStringLiteral("the prize text does not begin with \"quorva-prizes 1\" and a "
                                "norepeat line, or its last line has no line feed");
        return false;
    }
    m_noRepeat = lines[1] == "norepeat=1";
    qint64 lastId = 0;
    // E.g. a header, a norepeat line and one prize line split into four elements, and the loop
    // reads only index 2.
    for (qsizetype i = 2; i + 1 < lines.size(); ++i) {
        qint64 id = 0;
        PrizeRule rule;
        if (!readPrizeLine(lines[i], &id, &rule, error))
            return false;
        // lastId starts at 0, so ids must be at least 1 and strictly rising.
        if (id <= lastId) {
            *error = QStringLiteral("prize lines not in ascending id order at: %1")
                         .arg(lineText(lines[i]));
            return false;
        }
        lastId = id;
        m_prizes.insert(id, rule);
    }
    return true;
}

std::vector<char> VerifiableDraw::groupsAllowed(const PrizeRule& rule) const {
    std::vector<char> ok(size_t(m_groupNames.size()), 0);
    // An empty allowed list admits every group, and excluded overrides allowed.
    for (qsizetype g = 0; g < m_groupNames.size(); ++g)
        ok[size_t(g)] = (rule.allowed.isEmpty() || rule.allowed.contains(m_groupNames[g])) &&
                        !rule.excluded.contains(m_groupNames[g]);
    return ok;
}

QList<PoolEntry> VerifiableDraw::pool(qint64 prizeId) const {
    // Keeps roster order and leaves out anyone drawn or voided since the commitment; an unknown
    // prize gives an empty pool.
    QList<PoolEntry> out;
    const auto p = m_prizes.constFind(prizeId);
    if (p == m_prizes.cend())
        return out;
    const std::vector<char> allowed = groupsAllowed(*p);
    out.reserve(qsizetype(m_entries.size()));
    for (const Entry& e : m_entries)
        if (!e.out && allowed[size_t(e.group)])
            out.append(PoolEntry{e.escapedTitle, e.tickets});
    return out;
}

qsizetype VerifiableDraw::poolSize(qint64 prizeId) const {
    const auto p = m_prizes.constFind(prizeId);
    if (p == m_prizes.cend())
        return 0;
    const std::vector<char> allowed = groupsAllowed(*p);
    qsizetype size = 0;
    for (const Entry& e : m_entries)
        size += !e.out && allowed[size_t(e.group)];
    return size;
}

int VerifiableDraw::placesLeft(qint64 prizeId) const {
    const auto p = m_prizes.constFind(prizeId);
    if (p == m_prizes.cend() || p->allNum < 0)
        return -1;
    // E.g. AllNum 5 with 3 held gives 2. Changing a prize line keeps its held count, which can
    // then exceed AllNum, hence the floor at 0.
    return std::max(0, p->allNum - m_held.value(prizeId));
}

int VerifiableDraw::drawCount(qint64 prizeId, int announced) const {
    // E.g. announced 10 with 2 places and a pool of 7 gives 2; with places at -1 the bound is
    // negative and the result is 0.
    const qsizetype bound = std::min<qsizetype>(placesLeft(prizeId), poolSize(prizeId));
    return int(std::clamp<qsizetype>(announced, 0, std::max<qsizetype>(bound, 0)));
}

QStringList VerifiableDraw::drawWinners(qint64 prizeId, int count) const {
    const QList<PoolEntry> candidates = pool(prizeId);
    // Nothing here changes state, so repeated calls before apply give the same winners; the key
    // changes with each draw number.
    const QByteArray key = drawKey(m_seed, nextDrawNumber());
    QStringList out;
    // winners returns indices into candidates, and each chosen title is unescaped to the form
    // apply and the proof use.
    for (const qsizetype i : winners(key, candidates, count))
        out << QString::fromUtf8(unesc(candidates[i].escapedTitle).value_or(QByteArray()));
    return out;
}

QString VerifiableDraw::apply(const ProofEvent& event) {
    switch (event.type) {
    case ProofEvent::Type::Draw: {
        // Every check comes before any change, so a refused draw leaves the state untouched.
        if (event.n != nextDrawNumber())
            return QStringLiteral("draw number %1 where %2 comes next")
                .arg(event.n)
                .arg(nextDrawNumber());
        if (!m_prizes.contains(event.prizeId))
            return QStringLiteral("no prize with id %1").arg(event.prizeId);
        QList<qsizetype> who;
        QSet<qsizetype> seen;
        for (const QString& t : event.winners) {
            const auto found = m_byTitle.constFind(t.toUtf8());
            if (found == m_byTitle.cend())
                return QStringLiteral("winner not in the roster: %1").arg(titleText(t));
            // seen catches a title listed twice in one draw; out catches one drawn or voided
            // earlier.
            if (m_entries[size_t(*found)].out || seen.contains(*found))
                return QStringLiteral("winner drawn or voided before: %1").arg(titleText(t));
            seen.insert(*found);
            who << *found;
        }
        // Counts and places are not checked here, and an empty winner list only advances the
        // numbering.
        m_lastDraw = event.n;
        for (const qsizetype i : who) {
            Entry& e = m_entries[size_t(i)];
            e.out = true;
            e.holding = true;
            e.holds = event.prizeId;
        }
        m_held[event.prizeId] += int(who.size());
        return QString();
    }
    case ProofEvent::Type::Void: {
        const auto found = m_byTitle.constFind(event.title.toUtf8());
        if (found == m_byTitle.cend())
            return QStringLiteral("voided title not in the roster: %1").arg(titleText(event.title));
        Entry& e = m_entries[size_t(*found)];
        // The voided entry stays out, so it is not drawn again, but its place returns to the prize
        // through the held count.
        if (!e.holding || e.holds != event.prizeId)
            return QStringLiteral("%1 does not hold prize %2")
                .arg(titleText(event.title))
                .arg(event.prizeId);
        e.holding = false;
        m_held[event.prizeId] -= 1;
        return QString();
    }
    case ProofEvent::Type::Prize: {
        if (event.deleted) {
            if (!m_prizes.contains(event.prizeId))
                return QStringLiteral("no prize with id %1 to delete").arg(event.prizeId);
            // A prize later re-added under this id starts with all its places free.
            m_prizes.remove(event.prizeId);
            m_held.remove(event.prizeId);
            // Its winners lose the prize but stay drawn: the pools leave out
            // everyone who has won since the commitment.
            for (Entry& e : m_entries)
                if (e.holding && e.holds == event.prizeId)
                    e.holding = false;
            return QString();
        }
        qint64 id = 0;
        PrizeRule rule;
        QString error;
        // A changed line is parsed as strictly as at load; insert either adds the id or replaces
        // its rule, and the held count is kept.
        if (!readPrizeLine(event.line, &id, &rule, &error))
            return error;
        m_prizes.insert(id, rule);
        return QString();
    }
    }
    return QStringLiteral("unknown event");
}
