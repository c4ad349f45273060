#pragma once

// Outside text that a wrapping label must keep in one piece: a path or an
// address read across a line end is misread ("/" alone at the end of a
// line, the rest below). The text stays plain text: its characters are
// joined by word joiners and its spaces are no-break spaces, so the line
// breaks only at the spaces around it (or where PVBreakablePath allows); a
// piece too wide for a line is split where the line is full, so that every
// character of it still shows.

#include <QString>

class QFontMetrics;

/// `text` joined into one unit that no line break divides.
QString PVUnbreakable(const QString& text);

/// `text` as it reads, without the joiners and break marks added here.
QString PVWithoutJoiners(QString text);

/// `text` ready for a label that wraps at `width` (as `metrics` measures):
/// the line may break at a space before a unit, and every part that no line
/// may break and that is wider than `width` may break where a line of it is
/// full.
QString PVFitUnbreakableParts(const QString& text, const QFontMetrics& metrics, int width);
