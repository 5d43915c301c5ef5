/*
 * Shows program text in a QLabel after turning every line break into LF and dropping the trailing
 * ones. setRawText keeps the text as given in m_raw, and setElideWidth runs it again, so a new
 * width re-cuts the same text.
 */
#include "ui/common/AutoLabel.h"
#include "ui/common/WidgetHelpers.h"

#include <QTextDocument>

AutoLabel::AutoLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(false);
}

void AutoLabel::setRawText(const QString& text) {
    m_raw = text;
    QString shown = text;
    // CR LF goes first: turning lone CR into LF first would make "a\r\nb" into two breaks,
    // "a\n\nb", instead of "a\nb".
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A trailing break adds no visible line.
    while (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    const QString whole = shown;
    m_elided = false;
    if (m_elideWidth > 0) {
        // Each line is cut on its own, so one long line does not shorten the others.
        QStringList lines = shown.split(QLatin1Char('\n'));
        for (QString& line : lines) {
            const QString cut = fontMetrics().elidedText(line, Qt::ElideRight, m_elideWidth);
            m_elided = m_elided || cut != line;
            line = cut;
        }
        shown = lines.join(QLatin1Char('\n'));
    }
    // A tool tip takes markup when it looks like some: a name is shown as typed.
    if (!m_elided)
        setToolTip(QString());
    else if (Qt::mightBeRichText(whole))
        setToolTip(QStringLiteral("<p style='white-space:pre'>") + whole.toHtmlEscaped() +
                   QStringLiteral("</p>"));
    else
        setToolTip(whole);
    setText(shown);
    adjustSize();
}

void AutoLabel::setElideWidth(int width) {
    m_elideWidth = width;
    setRawText(m_raw);
}

void AutoLabel::setTextColor(const QColor& color) {
    ::setTextColor(this, color);
}
