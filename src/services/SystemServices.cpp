/*
 * Converts colours between RGB and a 0..240 HLS scale, serves two chart palettes, lightens
 * colours, computes a 2 x 2 chi-square and makes a few small main-window decisions. LightenColor
 * goes from RGB to HLS and back through ColorToHls and HlsToColor. PaletteColor reads either the
 * fixed table or the custom palette, a function-local static seeded from that table on first use
 * and shared by every caller.
 */
#include "services/SystemServices.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "services/Messages.h"

namespace vx {
namespace {

// Twenty fixed chart colours; PaletteColor indexes them directly for kind <= 0, and the first 12
// seed CustomPalette.
constexpr std::array<QRgb, 20> kFixedPalette = {
    qRgb(0, 183, 183),   qRgb(255, 0, 0),   qRgb(0, 0, 255),    qRgb(0, 128, 0),
    qRgb(255, 0, 255),   qRgb(0, 255, 0),   qRgb(128, 0, 0),    qRgb(194, 194, 0),
    qRgb(0, 0, 198),     qRgb(128, 0, 128), qRgb(128, 128, 0),  qRgb(255, 179, 102),
    qRgb(157, 60, 255),  qRgb(0, 128, 128), qRgb(245, 105, 75), qRgb(128, 128, 128),
    qRgb(255, 128, 255), qRgb(0, 215, 215), qRgb(159, 88, 180), qRgb(204, 156, 113)};

// Nearest integer, halves to the even neighbour.
int roundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

// One RGB channel of the HLS-to-RGB step: x (hue shifted by a third for red or blue) is wrapped
// once into 0..1, then the channel rises from m1 to m2 over the first sixth, holds m2 to one half,
// falls back to m1 by two thirds and stays there.
double hueToValue(double m1, double m2, double x) {
  if (x < 0) x += 1;
  if (x > 1) x -= 1;
  if (6 * x < 1) return m1 + (m2 - m1) * 6 * x;
  if (2 * x < 1) return m2;
  if (3 * x < 2) return m1 + (m2 - m1) * (2.0 / 3 - x) * 6;
  return m1;
}

}  // namespace

// Example: pure red (255,0,0) gives mx 1, mn 0, l 0.5, s 1/(2-1-0) = 1 and h 0, so {0, 120, 240};
// a grey has mx == mn and keeps hue and saturation 0.
HlsColor ColorToHls(const QColor& color) {
  const double r = color.red() / 255.0, g = color.green() / 255.0, b = color.blue() / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double l = (mx + mn) / 2;
  double h = 0, s = 0;
  if (mx != mn) {
    const double d = mx - mn;
    s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (mx == r)
      h = (g - b) / d;
    else if (mx == g)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
    h /= 6;
    if (h < 0) h += 1;
  }
  return {roundEven(239 * h), roundEven(HlsMax * l), roundEven(HlsMax * s)};
}

QColor HlsToColor(const HlsColor& hls) {
  const double l = hls.lightness / double(HlsMax), s = hls.saturation / double(HlsMax),
               h = hls.hue / 239.0;
  if (s == 0) {
    const int v = roundEven(255 * l);
    return QColor(v, v, v);
  }
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  auto byte = [&](double x) { return std::clamp(roundEven(255 * hueToValue(m1, m2, x)), 0, 255); };
  // Example: {0, 120, 240} gives m2 1 and m1 0; red reads x = 1/3 (255), green x = 0 (0), blue x =
  // -1/3 wrapped to 2/3 (0), back to pure red.
  return QColor(byte(h + 1.0 / 3), byte(h), byte(h - 1.0 / 3));
}

std::array<QColor, 12>& CustomPalette() {
  // Built once on first call; edits through the returned reference persist for every later
  // PaletteColor call.
  static std::array<QColor, 12> palette = [] {
    std::array<QColor, 12> p;
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = QColor::fromRgb(kFixedPalette[i]);
    return p;
  }();
  return palette;
}

QColor PaletteColor(int kind, double position) {
  // NaN or infinity counts as 0; the clamp keeps the cast to long long in range.
  const double truncated = std::isfinite(position) ? std::trunc(position) : 0;
  const long long k = static_cast<long long>(std::clamp(truncated, -1e15, 1e15));
  if (kind > 0) {
    // Position 1 gives entry 0, 12 gives 11, 13 wraps to 0 and 0 gives 11; the +12 makes a
    // negative remainder positive.
    const long long entry = ((k - 1) % 12 + 12) % 12;
    return CustomPalette()[static_cast<std::size_t>(entry)];
  }
  // Position 25.7 truncates to 25 and gives entry 5; -3 leaves remainder -3, which falls back to
  // entry 0.
  const long long entry = k % 20;
  return QColor::fromRgb(kFixedPalette[entry < 0 ? 0 : static_cast<std::size_t>(entry)]);
}

QColor LightenColor(const QColor& color) {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    const QPalette palette = QGuiApplication::palette();
    if (color.rgb() == palette.color(QPalette::Button).rgb()) return palette.color(QPalette::Light);
  }
  HlsColor hls = ColorToHls(color);
  // Example: lightness 120 becomes 240 - 120 * 0.5 = 180; 240 stays 240.
  hls.lightness = roundEven(HlsMax - (HlsMax - hls.lightness) * 0.5);
  return HlsToColor(hls);
}

double ChiSquare2x2(double a, double b, double c, double d) {
  const double row1 = a + b, row2 = c + d, col1 = a + c, col2 = b + d;
  const double n = row1 + row2;
  // A zero total would make an expected count zero and the cell term divide by it.
  if (row1 == 0 || row2 == 0 || col1 == 0 || col2 == 0) return 0;
  auto cell = [n](double observed, double row, double col) {
    const double expected = row * col / n;
    return (observed - expected) * (observed - expected) / expected;
  };
  // Example: (10, 0 / 0, 10) has all totals 10, n 20 and each expected count 5, so each term is 25
  // / 5 and the sum 20.
  return cell(a, row1, col1) + cell(b, row1, col2) + cell(c, row2, col1) + cell(d, row2, col2);
}

int WordFrequencyOf(const QString& word, const FrequencyLookup& includedItems,
                    const FrequencyLookup& leftoverWords) {
  std::optional<double> value;
  if (includedItems) value = includedItems(word);
  // The leftover list is asked only when the included list is absent or lacks the word; 2.5 rounds
  // to 2.
  if (!value && leftoverWords) value = leftoverWords(word);
  return value ? roundEven(*value) : -1;
}

void AskSaveCategorizationProcess(const QString& currentModelFile, bool& modelChanged,
                                  bool firstActivationPending,
                                  const std::function<void(const QString& file)>& save) {
  if (currentModelFile.isEmpty() || !modelChanged || firstActivationPending) return;
  const QString question =
      QStringLiteral("Do you want to save changes to the categorization model %1")
          .arg(QFileInfo(currentModelFile).fileName());
  if (AskYesNo(question)) {
    if (save) save(currentModelFile);
  } else {
    modelChanged = false;
  }
}

void UpdateIncludeLevelRange(int deepestLevel, int& maximum, int& value) {
  // Deepest level 0 or 1 gives maximum 2, level 3 gives 4; value is only ever lowered.
  maximum = std::max(deepestLevel, 1) + 1;
  if (value > maximum) value = maximum;
}

}  // namespace vx
