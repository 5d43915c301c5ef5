#pragma once

#include "core/store/Store.h"

#include <QString>

// The three options that shape the draw, read from the configuration in one
// place at every selection and every round start, so that a change made in the
// prize window reaches the very next selection.
struct DrawOptions {
    // The configured text of the prize order, as written.
    QString orderText;
    // False when the text is neither "asc" nor "desc" (in any case) nor empty.
    bool orderValid = true;
    PrizeOrder order = PrizeOrder::Descending;
    // Winners stay out of later pools.
    bool noRepeat = true;
    // The prize's name and picture stay off the draw screen.
    bool hidePrize = true;

    static DrawOptions read();
};
