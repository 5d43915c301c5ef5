/*
 * Builds push buttons whose icons come from the ":/icons/" resource folder, and recolours a
 * widget's text through a copy of its palette.
 */
#include "util/WidgetHelpers.h"

#include <QIcon>
#include <QPushButton>

QPushButton* MakeIconButton(QWidget* parent, const QString& name, const QString& caption,
                            const QString& icon) {
    auto* b = new QPushButton(QIcon(QStringLiteral(":/icons/") + icon + QStringLiteral(".png")),
                              caption, parent);
    b->setObjectName(name);
    return b;
}

void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    // Only the WindowText role changes; the widget's other palette colours stay as they were.
    widget->setPalette(p);
}
