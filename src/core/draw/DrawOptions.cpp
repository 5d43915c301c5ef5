#include "core/draw/DrawOptions.h"

#include "core/settings/Settings.h"
#include "core/support/AsciiText.h"

DrawOptions DrawOptions::read() {
    using Settings::Reader;
    DrawOptions o;
    o.orderText = Settings::readText(Settings::PrizeSort, Reader::DrawScreen);
    // The value picks a direction and nothing else; an empty value (the key
    // written without one) walks the list from the top, as it always did.
    const QString lower = asciiLower(o.orderText);
    o.orderValid =
        lower.isEmpty() || lower == QLatin1String("asc") || lower == QLatin1String("desc");
    o.order = lower == QLatin1String("desc") ? PrizeOrder::Descending : PrizeOrder::Ascending;
    o.noRepeat = Settings::readBool(Settings::NotAllowRepeat, Reader::DrawScreen);
    o.hidePrize = Settings::readBool(Settings::HidePrizeNameAndPic, Reader::DrawScreen);
    return o;
}
