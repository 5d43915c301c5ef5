/*
 * Groups runs of neighbouring prizes into heading blocks and builds the text inside each heading's
 * brackets. mergedTitles turns the merged blocks into full headings keyed by prize id, and
 * withWinners filters the list that both are meant to receive. blocks walks the list once, with
 * each block moving i to its end, so every prize lands in exactly one block.
 */
#include "core/draw/QuotaHeadings.h"

#include "core/support/BidiText.h"

namespace QuotaHeadings {

QList<Block> blocks(const QList<Prize>& prizes, bool isolated) {
    const auto text = [isolated](const QString& t) { return isolated ? isolateText(t) : t; };
    QList<Block> out;
    // The loop advances by setting i to end, never by ++i; end is always at least i + 1, so the
    // loop cannot stall.
    for (qsizetype i = 0; i < prizes.size();) {
        qsizetype end = i + 1;
        bool limited = prizes[i].limited();
        // Only neighbours are compared, and a run is kept together when any member is limited().
        // For titles A, A, B with the second A limited, this gives blocks [0,2) and [2,3).
        for (; end < prizes.size() && prizes[end].title == prizes[i].title; ++end)
            limited = limited || prizes[end].limited();
        // Namesake prizes without any group limit are separate prizes.
        if (!limited)
            end = i + 1;
        Block b{i, end, QString()};
        if (!b.merged()) {
            b.counts = text(prizes[i].allNum) + QStringLiteral("名");
        } else {
            QStringList parts;
            for (qsizetype k = i; k < end; ++k) {
                const Prize& p = prizes[k];
                QStringList groups;
                for (const QString& g : p.groups)
                    groups << text(g);
                const QString label =
                    groups.isEmpty() ? p.limitText(isolated) : groups.join(QStringLiteral("、"));
                parts << (label.isEmpty() ? QString() : label + QStringLiteral(" ")) +
                             text(p.allNum) + QStringLiteral("名");
            }
            b.counts = parts.join(QStringLiteral("、"));
        }
        out << b;
        i = end;
    }
    return out;
}

QHash<qint64, QString> mergedTitles(const QList<Prize>& prizes) {
    QHash<qint64, QString> out;
    for (const Block& b : blocks(prizes, false)) {
        // blocks runs with isolated false, so the headings hold the stored texts; unmerged blocks
        // are skipped, so no prize of its own gets an entry.
        if (!b.merged())
            continue;
        const QString heading =
            prizes[b.first].title + QStringLiteral("（") + b.counts + QStringLiteral("）");
        for (qsizetype k = b.first; k < b.end; ++k)
            out.insert(prizes[k].id, heading);
    }
    return out;
}

QList<Prize> withWinners(const QList<Prize>& prizesBySort) {
    QList<Prize> out;
    for (const Prize& p : prizesBySort)
        if (p.hadNumValue() > 0)
            out << p;
    return out;
}

} // namespace QuotaHeadings
