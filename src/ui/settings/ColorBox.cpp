#include "ui/settings/ColorBox.h"

#include "core/settings/ColorText.h"
#include "ui/common/Colors.h"
#include "ui/common/Dialogs.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kCustomIndex = 0;
const QString kCustomCaption = QStringLiteral("自定义...");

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
    addItem(swatch(0), kCustomCaption, 0);
    for (const QString& name : ColorText::names()) {
        qint32 value = 0;
        ColorText::fromText(name, &value);
        addItem(swatch(value), name, value);
    }
    setMaxVisibleItems(20);
    selectQuietly(1 + int(ColorText::names().indexOf(QStringLiteral("clBlack"))));
    connect(this, &QComboBox::currentIndexChanged, this, &ColorBox::onIndexChanged);
    connect(this, &QComboBox::activated, this, &ColorBox::onActivated);
}

qint32 ColorBox::color() const {
    return qint32(currentData().toLongLong());
}

QString ColorBox::colorText() const {
    return ColorText::toText(color());
}

void ColorBox::setColor(qint32 value) {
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
    m_quiet = true;
    setCurrentIndex(index);
    m_quiet = false;
    m_lastIndex = index;
    setToolTip(colorText());
}

void ColorBox::onIndexChanged(int index) {
    if (m_quiet || index == kCustomIndex)
        return; // the custom entry asks for its colour first (onActivated)
    m_lastIndex = index;
    setToolTip(colorText());
    Q_EMIT colorChanged();
}

void ColorBox::onActivated(int index) {
    if (index != kCustomIndex)
        return;
    const int previous = m_lastIndex;
    const qint32 before = previous >= 0 ? qint32(itemData(previous).toLongLong()) : 0;
    const auto chosen = Dialogs::askColor(QStringLiteral("选择颜色"), toQColor(before));
    if (!chosen) {
        selectQuietly(previous); // cancelled: the box shows what it showed before
        return;
    }
    setColor(fromQColor(*chosen));
    if (color() != before)
        Q_EMIT colorChanged();
}
