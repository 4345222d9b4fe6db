#pragma once
// What "Tag Cloud Options" remembers in the section "TAG CLOUD" of the program
// settings file, the five colour schemes of its gradient list, and the net effect
// of its ReadSettings on a cloud.
#include <QString>

#include "charts/ChartColors.h"
#include "charts/FontText.h"

namespace vx {

class TtwWordCloud;

inline constexpr int kCustomColorScheme = 4;

struct ColorSchemeColors {
  TColor endColor;
  TColor middleColor;
  TColor startColor;
  bool isMiddle;
};
// Schemes 0 "Multicolor", 1 "Warm", 2 "Cool", 3 "Gray Scale"; 4 "Custom" keeps the
// current colours and has no entry.
ColorSchemeColors TagColorScheme(int scheme);

struct TagCloudSettings {
  int palette = 12;
  bool colorEach = true;
  int colorScheme = 0;
  TColor endColor = 0x829643;
  TColor midColor = clNone;
  TColor startColor = 0x0000AE;
  bool isMiddle = false;
  FontSpec font;
  int shadowSize = 1;
  bool ellipse = true;
  bool fromCenter = true;
  bool shadow = true;  // the "Shadow" box of the dialog, not stored

  // The colours of the gradient buttons after the scheme is chosen.
  void applyScheme(int scheme);
  bool operator==(const TagCloudSettings&) const = default;
};

// Reads the section over the given values (each key's default is the current
// value); the stored colours count only with the "Custom" scheme.
void ReadTagCloudSettings(TagCloudSettings& settings);
void WriteTagCloudSettings(const TagCloudSettings& settings);

// The colouring, shape and start of the settings given to a cloud, which is then
// laid out afresh once. The cloud keeps its own palette and font.
void ApplyTagCloudSettings(TtwWordCloud& cloud, const TagCloudSettings& settings);
// The same without the layout, for hosts that lay out with progress themselves.
void ApplyTagCloudStyle(TtwWordCloud& cloud, const TagCloudSettings& settings);
// The gradient of the three buttons (no middle colour unless ticked).
void ApplyGradient(TtwWordCloud& cloud, const TagCloudSettings& settings);

}  // namespace vx
