/*
 * Rewrites menu texts in place, one level of siblings at a time, then descends into each
 * drop-down, whose items start with no keys taken. Run it once per menu: a second pass would
 * double the marks already set.
 */
#include "MenuDefaults.h"

#include <QAction>
#include <QMenu>
#include <QSet>

namespace {

// After "Save" takes S, "Save as" becomes "S&ave as". Doubling comes first, so the inserted mark
// stays single; the search passes over "&".
QString Marked(const QString& caption, QSet<QChar>& taken) {
    QString escaped = caption;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    if (caption == QLatin1String("-")) return escaped;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped[i];
        if (!c.isLetterOrNumber() || taken.contains(c.toUpper())) continue;
        taken.insert(c.toUpper());
        return escaped.insert(i, QLatin1Char('&'));
    }
    return escaped;
}

void ApplyToItems(const QList<QAction*>& items) {
    QStringList captions;
    // A separator keeps its place as "-", so marked[i] still belongs to items[i].
    for (const QAction* item : items)
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    const QStringList marked = WithAccessKeys(captions);
    for (qsizetype i = 0; i < items.size(); ++i) {
        QAction* item = items[i];
        if (item->isSeparator()) continue;
        item->setText(marked[i]);
        if (QMenu* dropDown = item->menu()) {
            dropDown->setSeparatorsCollapsible(true);
            ApplyToItems(dropDown->actions());
        }
    }
}

} // namespace

QStringList WithAccessKeys(const QStringList& captions) {
    QSet<QChar> taken;
    QStringList marked;
    for (const QString& caption : captions)
        marked << Marked(caption, taken);
    return marked;
}

void ApplyMenuDefaults(QMenuBar* bar) {
    ApplyToItems(bar->actions());
}
