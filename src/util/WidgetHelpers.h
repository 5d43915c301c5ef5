#pragma once

#include <QColor>
#include <QString>

class QPushButton;
class QWidget;

// A push button with its object name, caption and one of the built-in icons
// (":/icons/<icon>.png").
QPushButton* MakeIconButton(QWidget* parent, const QString& name, const QString& caption,
                            const QString& icon);
// Sets the colour a label or other widget draws its text in.
void SetTextColor(QWidget* widget, const QColor& color);
