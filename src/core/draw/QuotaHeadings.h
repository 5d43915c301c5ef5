#pragma once

#include "core/store/Store.h"

#include <QHash>
#include <QList>
#include <QString>

// A quota per department is made as one prize per group sharing a title.
// Such prizes, next to each other among those with winners, stand under one
// heading with their groups: "二等奖（市场部 2名、研发部 1名）". Every other
// prize keeps a heading of its own.
namespace QuotaHeadings {

struct Block {
    qsizetype first = 0; // the block's prizes are [first, end) of the list given
    qsizetype end = 0;
    // What the heading's brackets hold: "2名" for a prize of its own,
    // "市场部 2名、研发部 1名" for a quota.
    QString counts;

    bool merged() const { return end - first > 1; }
};

// `prizes` in the order of the results (ascending Sort, only prizes with
// winners). `isolated` keeps each title's own writing direction on screen;
// files get the texts as they are.
QList<Block> blocks(const QList<Prize>& prizes, bool isolated);

// The whole heading of every prize that stands in a quota: prize id to
// "二等奖（市场部 2名、研发部 1名）". Prizes of their own are not in it.
QHash<qint64, QString> mergedTitles(const QList<Prize>& prizes);

// The prizes with winners, in the order of the results.
QList<Prize> withWinners(const QList<Prize>& prizesBySort);

} // namespace QuotaHeadings
