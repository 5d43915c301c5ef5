#include "core/store/StoreErrorText.h"

#include <QRegularExpression>

StoreFault storeFault(const QString& engineText) {
    // The data file's own refusal while a verifiable draw is open.
    if (engineText.contains(QStringLiteral("公证抽奖进行中，名单已锁定")))
        return StoreFault::ListLocked;
    static const QRegularExpression codePattern(QStringLiteral("Error \\[(\\d+)\\]"));
    const QRegularExpressionMatch match = codePattern.match(engineText);
    if (match.hasMatch()) {
        switch (match.captured(1).toInt() & 0xff) {
        case 5: // busy
        case 6: // locked
            return StoreFault::Locked;
        case 13:
            return StoreFault::Full;
        case 8: // read-only
        case 3: // no permission
            return StoreFault::ReadOnly;
        case 11: // damaged
        case 26: // not a database
            return StoreFault::Damaged;
        default:
            break;
        }
    }
    // Texts without a code: a query that met a lock, and the engine's words.
    if (engineText.contains(QLatin1String("database is locked")) ||
        engineText.startsWith(QLatin1String("Could not prepare SQL statement")))
        return StoreFault::Locked;
    if (engineText.contains(QLatin1String("is full")))
        return StoreFault::Full;
    if (engineText.contains(QLatin1String("readonly")))
        return StoreFault::ReadOnly;
    if (engineText.contains(QLatin1String("malformed")) ||
        engineText.contains(QLatin1String("not a database")) ||
        engineText.contains(QStringLiteral("已损坏")))
        return StoreFault::Damaged;
    return StoreFault::Other;
}

QString storeFaultAdvice(StoreFault fault) {
    switch (fault) {
    case StoreFault::Locked:
        return QStringLiteral("数据文件正被另一个程序使用，请关闭那个程序后再试一次。");
    case StoreFault::Full:
        return QStringLiteral("磁盘已满，请腾出磁盘空间后再试一次。");
    case StoreFault::ReadOnly:
        return QStringLiteral("数据文件或它所在的文件夹不能写入，请检查写入权限后再试一次。");
    case StoreFault::Damaged:
        return QStringLiteral("数据文件已损坏，请关闭程序，用备份替换数据文件后再启动。");
    case StoreFault::ListLocked:
        return QStringLiteral("公证抽奖进行中，名单已锁定。请先在抽奖界面的右键菜单中选择"
                              "“公布抽奖证明…”，再修改名单。");
    case StoreFault::Other:
        break;
    }
    return QStringLiteral("请检查数据文件后再试一次；下面是数据库给出的原因。");
}

QString storeFailureText(const QString& notDone, const QString& engineText) {
    // Texts of this program's own (a damaged file found at opening) already
    // say what to do; the advice would only repeat them.
    const bool ownText = !engineText.isEmpty() && engineText[0].unicode() >= 0x4e00 &&
                         engineText[0].unicode() <= 0x9fff;
    QString text = notDone + QStringLiteral("。");
    if (storeFault(engineText) == StoreFault::ListLocked)
        return text + storeFaultAdvice(StoreFault::ListLocked); // nothing to look up
    if (!ownText)
        text += storeFaultAdvice(storeFault(engineText));
    if (!engineText.isEmpty())
        text += (ownText ? QString() : QStringLiteral("\n\n")) + engineText;
    return text;
}
