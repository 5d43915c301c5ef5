#pragma once

#include <QStringView>
#include <QVariant>
#include <optional>

// A participant's number of draw tickets: how many times as likely to be
// picked as someone with one. Stored in tb_Name.Tickets, where NULL means 1.
namespace Tickets {

constexpr int kMin = 1;
constexpr int kMax = 1000;

// A ticket count typed or imported: a whole number from 1 to 1000 written
// with digits (blanks around it allowed); none for anything else.
std::optional<int> parse(QStringView text);

// The count a stored value stands for. Another client may store anything in
// the column: NULL, and every value that is not a whole number from 1 to
// 1000, counts as 1. `valid` (when given) says whether the value was usable
// as it is (NULL is).
int fromStored(const QVariant& value, bool* valid = nullptr);

} // namespace Tickets
