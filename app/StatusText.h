// Fitting the status bar's texts to the room they get: a line cut after its
// last whole word that fits, with "…", and a text broken into lines at its
// spaces for a tool tip as wide as the window.
#pragma once

#include <QString>

class QFontMetrics;

namespace lumigrab {

// text as it fits in width pixels: whole, or its leading words and "…"
// (just "…" when not even the first word fits). Never cuts a word.
QString ElidedAtWord(const QString& text, const QFontMetrics& metrics, int width);

// text with a line break in place of each space where the line would
// otherwise grow past width; a single word wider than that keeps its line.
QString WrappedToWidth(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace lumigrab
