#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Bidirectional text: the embedding levels of a paragraph by the implicit rules of the
// Unicode bidirectional algorithm, and the order in which the pieces of one line show.
// A paragraph's levels are resolved once over its whole text, so a full stop or a slash
// where a line happens to break keeps the direction it has in the unbroken paragraph.
namespace mavrelon::richtext {

// One level per UTF-16 unit of `text` (rules W1-W7, N0-N2, I1-I2 and L1 for segment
// separators and the paragraph end). The paragraph level is 1 for a right-to-left
// paragraph, 0 otherwise. Explicit embedding and isolate codes are ignored (they take the
// level of the character before them). Legacy-layout characters count as what they draw:
// Hebrew letters and points.
// Example: "ראה Responsa of R. Jacob" right to left gives 1 to "ראה " and 2 to the rest,
// the full stop included.
QByteArray ResolveLevels(const QString &text, bool rightToLeft);

// False when every character of `text` is at the paragraph level whatever surrounds it:
// letters of the paragraph's direction and neutrals only (in a right-to-left paragraph
// digits count as the other direction).
bool HasOtherDirection(const QString &text, bool rightToLeft);

// The order in which items of the given levels show, counted from the paragraph's start
// edge (the right edge of a right-to-left paragraph): each stretch of items above the
// paragraph level is reversed from the highest level down (rule L2, relative to the
// paragraph level). Returns item indexes.
QList<int> OrderFromStartEdge(const QList<int>& levels, bool rightToLeft);

// The direction in which a run of text is drawn on its own, on a line of the given
// direction: right to left when it holds right-to-left letters and no left-to-right
// ones, left to right for the opposite, the line's direction when it holds both kinds
// of letters or none. The layout splits a line into runs that show the paragraph's
// order when each is drawn so.
bool DrawsRightToLeft(const QString &text, bool lineRightToLeft);

// True when `text` drawn on its own in direction `rightToLeft` shows what `levels` (one
// per character, from the paragraph) show: the same characters in the same order, the
// same of them mirrored.
bool DrawsAsLevels(const QString &text, const QByteArray &levels, bool rightToLeft);

} // namespace mavrelon::richtext
