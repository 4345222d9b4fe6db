#pragma once
// Small program-wide services of the analysis windows: the chart and
// dendrogram palettes, the lightening of colours, the chi-square of a 2 x 2
// table, word frequencies of the last run, the question that saves a changed
// categorization model, and a few main-window chores.
#include <QColor>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace vx {

// Range of lightness and saturation (0..240) and hue (0..239) of the colour routines.
inline constexpr int HlsMax = 240;

struct HlsColor {
  int hue = 0;
  int lightness = 0;
  int saturation = 0;
};
HlsColor ColorToHls(const QColor& color);
QColor HlsToColor(const HlsColor& hls);

// The 12 colours of the custom palette (the cluster palette dialog's chart
// keeps them here); they start as the first 12 of the fixed palette.
std::array<QColor, 12>& CustomPalette();
// Kind > 0: colour k of the custom palette (k = position truncated, counted
// from 1, wrapping around); otherwise entry (position truncated) mod 20 of the
// fixed palette (entry 0 for a negative remainder).
QColor PaletteColor(int kind, double position);

// Keeps hue and saturation and moves the lightness half way to white
// (240 - (240 - L) x 0.5). The palette's button colour gives its light colour.
QColor LightenColor(const QColor& color);

// Pearson chi-square of the table (a b / c d) without continuity correction;
// 0 when a row or column total is 0.
double ChiSquare2x2(double a, double b, double c, double d);

// The frequency (value column 1) of a word in a result list, or nothing when absent.
using FrequencyLookup = std::function<std::optional<double>(const QString& word)>;
// The word's frequency in the included items, else in the leftover words,
// rounded to an integer (halves to even); -1 when in neither.
int WordFrequencyOf(const QString& word, const FrequencyLookup& includedItems,
                    const FrequencyLookup& leftoverWords);

// When a model file is shown, has unsaved changes and the main window's first
// activation is over, asks "Do you want to save changes to the categorization
// model <name>": Yes calls `save` with the file, No clears `modelChanged`.
void AskSaveCategorizationProcess(const QString& currentModelFile, bool& modelChanged,
                                  bool firstActivationPending,
                                  const std::function<void(const QString& file)>& save);

// The include-level spin edit's range: maximum = deepest category level (at
// least 1) + 1; a larger value is lowered to it.
void UpdateIncludeLevelRange(int deepestLevel, int& maximum, int& value);

// A hook the phrase window calls; does nothing.
inline void PhraseTrace(const QString& text) { (void)text; }
inline QString TextIf(const QString& text, bool flag) { return flag ? text : QString(); }
inline QString BoolToTF(bool value) { return value ? QStringLiteral("T") : QStringLiteral("F"); }

}  // namespace vx
