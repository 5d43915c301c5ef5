#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// A push button with its object name, caption and one of the built-in icons
// (":/icons/<icon>.png").
QPushButton* makeIconButton(QWidget* parent, const QString& name, const QString& caption,
                            const QString& icon);
// A label with its object name that shows `text` in red (counters and messages).
QLabel* redLabel(QWidget* parent, const char* name, const QString& text);
// Sets the colour a label or other widget draws its text in.
void setTextColor(QWidget* widget, const QColor& color);

// The first installed Chinese font family of a short preference list, or an
// empty text when none is installed.
QString cjkFallbackFamily();
// A font asking for `family`. Where that family is not installed (a Windows
// name such as "宋体" on Linux) it draws with the installed Chinese font
// instead of the toolkit's Latin default; family() still names `family`.
QFont familyFont(const QString& family);
// Shows a secondary window without making it modal; one already visible is
// only brought forward.
void showNonModal(QWidget* window);
// Places a window over the middle of its parent window.
void centreOnParent(QWidget* window);
