/*
 * Small helpers for building and placing widgets: named icon buttons and red labels, text colour
 * set through the palette, bringing a secondary window forward, centring it on a parent, and fonts
 * that fall back to an installed Chinese family. familyFont reuses the family that
 * cjkFallbackFamily finds once.
 */
#include "ui/common/WidgetHelpers.h"

#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

QPushButton* makeIconButton(QWidget* parent, const QString& name, const QString& caption,
                            const QString& icon) {
    auto* b = new QPushButton(QIcon(QStringLiteral(":/icons/") + icon + QStringLiteral(".png")),
                              caption, parent);
    b->setObjectName(name);
    return b;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    widget->setPalette(p);
}

void showNonModal(QWidget* window) {
    if (!window)
        return;
    // A minimised window is restored first, because show() alone would leave it minimised.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

void centreOnParent(QWidget* window) {
    QWidget* parent = window->parentWidget();
    if (!parent)
        return;
    const QRect area = parent->frameGeometry();
    // The window's centre lands on the parent frame's centre. For example, a parent frame at
    // (100,100) sized 800x600 and a 200x100 window give a top-left of (400,350).
    window->move(area.center() - window->rect().center());
}

QString cjkFallbackFamily() {
    // The font database is queried only on the first call, so a family installed later is not
    // seen.
    static const QString family = [] {
        const QStringList preferred{
            QStringLiteral("Noto Sans CJK SC"),   QStringLiteral("Noto Serif CJK SC"),
            QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("WenQuanYi Zen Hei"),  QStringLiteral("AR PL UMing CN")};
        for (const QString& f : preferred)
            if (QFontDatabase::hasFamily(f))
                return f;
        return QString();
    }();
    return family;
}

QFont familyFont(const QString& family) {
    QFont f(family);
    const QString fallback = cjkFallbackFamily();
    // The font matcher takes the first family of the list that is installed.
    if (!fallback.isEmpty() && fallback != family)
        f.setFamilies({family, fallback});
    return f;
}

QLabel* redLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    setTextColor(l, Qt::red);
    return l;
}
