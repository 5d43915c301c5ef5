#pragma once

#include "core/store/Store.h"
#include "ui/common/GridModel.h"

#include <QHash>
#include <functional>
#include <vector>

// The participant list's rows, read from the data file a page at a time as
// the grid shows them: the list itself holds only the ids in display order,
// so a million entries stay within a few MB. Sorting and finding by a text
// read the whole list once, in pieces, keeping the screen alive.
class ParticipantRows : public GridRowSource {
public:
    enum Column { Number = 0, Id = 1, Title = 2, Prize = 3, Group = 4, Tickets = 5, Photo = 6 };

    // Told before and after the whole list is read (true, then false).
    using Reading = std::function<void(bool reading)>;

    // `ids` in the order loaded; "序号" counts that order from 1.
    ParticipantRows(const Store& store, std::vector<qint64> ids, Reading reading = {},
                    KeepAlive keepAlive = {});

    int rowCount() const override { return int(m_ids.size()); }
    QString cell(int column, int row) const override;
    std::vector<int> sortedOrder(int column, Qt::SortOrder order) override;
    void reorder(const std::vector<int>& order) override;
    int findLast(int column, const QString& lowered, bool partial) const override;
    // The last row whose text or group holds `lowered` (already lowered in
    // A-Z), in one reading of the list; -1 when none.
    int findLastByTitleOrGroup(const QString& lowered) const;
    // The position of the entry with this id; -1 when it is not shown.
    int rowOfId(qint64 id) const;
    // The prize column shows these headings (prize id to text) instead of
    // the prize's own title: a quota per department under its one heading.
    void setPrizeHeadings(QHash<qint64, QString> headings) {
        m_prizeHeadings = std::move(headings);
    }

    // Rows kept read at most; the rest is read again when shown again.
    static constexpr int kPageRows = 256;
    static constexpr int kPagesKept = 64;
    // Lists from this long are sorted beside the screen's thread.
    static constexpr size_t kSortBesideFrom = 50000;

private:
    struct Page {
        QList<Participant> rows; // in display order; an entry gone meanwhile is empty
        quint64 used = 0;
    };
    QString text(const Participant& p, int column) const;
    const Page* page(int row) const;
    // Every entry handed with its position in the display order (entries
    // not shown are passed over).
    void readRows(const std::function<void(int row, const Participant& entry)>& each) const;

    const Store& m_store;
    std::vector<qint64> m_ids;  // in display order
    std::vector<int> m_numbers; // "序号" of each, in display order
    Reading m_reading;
    KeepAlive m_keepAlive;
    QHash<qint64, QString> m_prizeHeadings;
    mutable QHash<int, Page> m_pages;
    mutable quint64 m_clock = 0;
};
