/*
 * A combo box of named colours. Each entry shows a swatch icon and a Chinese caption, holds the
 * colour's number as item data and has its name as tool tip; entry 0 is kept for a custom colour.
 * Code sets the colour through setColor or selectQuietly, which raise m_quiet so that
 * onIndexChanged emits no colorChanged. When the user picks a named entry, onIndexChanged emits
 * colorChanged. Picking entry 0 is left to onActivated, which asks for a colour in a dialog and
 * stores it as the custom entry's data and icon. m_lastIndex keeps the last entry shown, so a
 * cancelled dialog can go back to it.
 */
#include "ui/settings/ColorBox.h"

#include "core/settings/ColorText.h"
#include "ui/common/Colors.h"
#include "ui/common/Dialogs.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

// Entry 0 holds the custom colour, so named colours start at index 1, one past their position in
// ColorText::names().
constexpr int kCustomIndex = 0;
const QString kCustomCaption = QStringLiteral("自定义...");

// What the list shows for each colour name; the name itself is what is
// stored and is the entry's tool tip.
QString chineseName(const QString& name) {
    static const QHash<QString, QString> table{
        {QStringLiteral("clBlack"), QStringLiteral("黑色")},
        {QStringLiteral("clMaroon"), QStringLiteral("栗色")},
        {QStringLiteral("clGreen"), QStringLiteral("绿色")},
        {QStringLiteral("clOlive"), QStringLiteral("橄榄色")},
        {QStringLiteral("clNavy"), QStringLiteral("藏青色")},
        {QStringLiteral("clPurple"), QStringLiteral("紫色")},
        {QStringLiteral("clTeal"), QStringLiteral("深青色")},
        {QStringLiteral("clGray"), QStringLiteral("灰色")},
        {QStringLiteral("clSilver"), QStringLiteral("银色")},
        {QStringLiteral("clRed"), QStringLiteral("红色")},
        {QStringLiteral("clLime"), QStringLiteral("亮绿色")},
        {QStringLiteral("clYellow"), QStringLiteral("黄色")},
        {QStringLiteral("clBlue"), QStringLiteral("蓝色")},
        {QStringLiteral("clFuchsia"), QStringLiteral("品红色")},
        {QStringLiteral("clAqua"), QStringLiteral("青色")},
        {QStringLiteral("clWhite"), QStringLiteral("白色")},
        {QStringLiteral("clMoneyGreen"), QStringLiteral("淡绿色")},
        {QStringLiteral("clSkyBlue"), QStringLiteral("天蓝色")},
        {QStringLiteral("clCream"), QStringLiteral("奶油色")},
        {QStringLiteral("clMedGray"), QStringLiteral("中灰色")},
        {QStringLiteral("clActiveBorder"), QStringLiteral("系统：活动窗口边框")},
        {QStringLiteral("clActiveCaption"), QStringLiteral("系统：活动标题栏")},
        {QStringLiteral("clAppWorkSpace"), QStringLiteral("系统：应用程序工作区")},
        {QStringLiteral("clBackground"), QStringLiteral("系统：桌面背景")},
        {QStringLiteral("clBtnFace"), QStringLiteral("系统：按钮表面")},
        {QStringLiteral("clBtnHighlight"), QStringLiteral("系统：按钮高光")},
        {QStringLiteral("clBtnShadow"), QStringLiteral("系统：按钮阴影")},
        {QStringLiteral("clBtnText"), QStringLiteral("系统：按钮文字")},
        {QStringLiteral("clCaptionText"), QStringLiteral("系统：标题栏文字")},
        {QStringLiteral("clGradientActiveCaption"), QStringLiteral("系统：活动标题栏渐变")},
        {QStringLiteral("clGradientInactiveCaption"), QStringLiteral("系统：非活动标题栏渐变")},
        {QStringLiteral("clGrayText"), QStringLiteral("系统：灰色文字")},
        {QStringLiteral("clHighlight"), QStringLiteral("系统：选中背景")},
        {QStringLiteral("clHighlightText"), QStringLiteral("系统：选中文字")},
        {QStringLiteral("clHotLight"), QStringLiteral("系统：超链接")},
        {QStringLiteral("clInactiveBorder"), QStringLiteral("系统：非活动窗口边框")},
        {QStringLiteral("clInactiveCaption"), QStringLiteral("系统：非活动标题栏")},
        {QStringLiteral("clInactiveCaptionText"), QStringLiteral("系统：非活动标题栏文字")},
        {QStringLiteral("clInfoBk"), QStringLiteral("系统：提示背景")},
        {QStringLiteral("clInfoText"), QStringLiteral("系统：提示文字")},
        {QStringLiteral("clMenu"), QStringLiteral("系统：菜单背景")},
        {QStringLiteral("clMenuBar"), QStringLiteral("系统：菜单栏")},
        {QStringLiteral("clMenuHighlight"), QStringLiteral("系统：菜单高亮")},
        {QStringLiteral("clMenuText"), QStringLiteral("系统：菜单文字")},
        {QStringLiteral("clScrollBar"), QStringLiteral("系统：滚动条")},
        {QStringLiteral("cl3DDkShadow"), QStringLiteral("系统：立体深阴影")},
        {QStringLiteral("cl3DLight"), QStringLiteral("系统：立体亮面")},
        {QStringLiteral("clWindow"), QStringLiteral("系统：窗口背景")},
        {QStringLiteral("clWindowFrame"), QStringLiteral("系统：窗口边框")},
        {QStringLiteral("clWindowText"), QStringLiteral("系统：窗口文字")},
        {QStringLiteral("clDefault"), QStringLiteral("默认")},
        {QStringLiteral("clNone"), QStringLiteral("无")},
    };
    // A name missing from the table shows as itself; for example, "clFoo" would be listed as
    // "clFoo".
    return table.value(name, name);
}

// The swatch is a 20×12 icon filled with the colour and edged in black. The rectangle is shrunk by
// one pixel because a 1-pixel pen draws past the right and bottom edges of the given rectangle,
// and the shrinking keeps the border inside the pixmap.
QIcon swatch(qint32 value) {
    QPixmap pixmap(20, 12);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.fillRect(pixmap.rect(), toQColor(value));
    painter.setPen(Qt::black);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

} // namespace

ColorBox::ColorBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setIconSize(QSize(20, 12));
    // The custom entry starts with value 0; setCustomColor later gives it its real value and icon.
    addItem(swatch(0), kCustomCaption, 0);
    for (const QString& name : ColorText::names()) {
        qint32 value = 0;
        ColorText::fromText(name, &value);
        addItem(swatch(value), chineseName(name), value);
        setItemData(count() - 1, name, Qt::ToolTipRole);
    }
    setMaxVisibleItems(20);
    // clBlack's index is shifted by one to make room for the custom entry. This runs before the
    // connects below, so the starting selection reaches neither handler.
    selectQuietly(1 + int(ColorText::names().indexOf(QStringLiteral("clBlack"))));
    connect(this, &QComboBox::currentIndexChanged, this, &ColorBox::onIndexChanged);
    connect(this, &QComboBox::activated, this, &ColorBox::onActivated);
}

qint32 ColorBox::color() const {
    // The value was stored as qint32 item data; it is read back as a 64-bit number and narrowed
    // again.
    return qint32(currentData().toLongLong());
}

QString ColorBox::colorText() const {
    return ColorText::toText(color());
}

void ColorBox::setColor(qint32 value) {
    // Only the named entries are scanned, from index 1, and the first entry holding the value
    // wins. A value that no entry holds, such as a colour chosen in the dialog, becomes the custom
    // entry.
    for (int i = kCustomIndex + 1; i < count(); ++i) {
        if (qint32(itemData(i).toLongLong()) == value) {
            selectQuietly(i);
            return;
        }
    }
    setCustomColor(value);
    selectQuietly(kCustomIndex);
}

void ColorBox::setCustomColor(qint32 value) {
    setItemData(kCustomIndex, value);
    setItemIcon(kCustomIndex, swatch(value));
}

void ColorBox::selectQuietly(int index) {
    // m_quiet covers only the setCurrentIndex call, whose currentIndexChanged handler then returns
    // at once, so m_lastIndex and the tool tip are updated here instead.
    m_quiet = true;
    setCurrentIndex(index);
    m_quiet = false;
    m_lastIndex = index;
    setToolTip(colorText());
}

void ColorBox::onIndexChanged(int index) {
    if (m_quiet || index == kCustomIndex)
        return; // the custom entry asks for its colour first (onActivated)
    // Index 0 never reaches this line, so when the custom entry is picked m_lastIndex still holds
    // the entry shown before it, which onActivated needs.
    m_lastIndex = index;
    setToolTip(colorText());
    Q_EMIT colorChanged();
}

void ColorBox::onActivated(int index) {
    if (index != kCustomIndex)
        return;
    // previous is the entry shown before the custom entry was chosen. Its value becomes the
    // dialog's starting colour, or 0 when previous is negative.
    const int previous = m_lastIndex;
    const qint32 before = previous >= 0 ? qint32(itemData(previous).toLongLong()) : 0;
    const auto chosen = Dialogs::askColor(QStringLiteral("选择颜色"), toQColor(before));
    if (!chosen) {
        selectQuietly(previous); // cancelled: the box shows what it showed before
        return;
    }
    // setColor can land on a named entry: a chosen colour equal to a named entry's value selects
    // that entry rather than the custom one.
    setColor(fromQColor(*chosen));
    // setColor selects quietly, so the signal has to be emitted here. It is emitted only when the
    // value differs from before, so choosing the same colour again emits nothing.
    if (color() != before)
        Q_EMIT colorChanged();
}
