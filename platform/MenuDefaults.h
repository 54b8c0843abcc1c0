#pragma once
// What the old form library did for every menu unless told otherwise: it gave each
// caption an access key of its own and hid separator lines with nothing to separate.

#include <QMenuBar>
#include <QString>
#include <QStringList>

// The captions of sibling items with an access key marked ("&") in each: the first
// letter or digit of the caption that no earlier sibling has taken, compared without
// regard to case. A caption with none left, an empty one or a separator ("-") gets no
// key. A "&" that is part of a caption is doubled, so it stays a plain character.
QStringList WithAccessKeys(const QStringList& captions);

// Access keys for the items of the bar and of every drop-down under it, and
// collapsible separators in every drop-down.
void ApplyMenuDefaults(QMenuBar* bar);
