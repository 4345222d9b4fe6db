/*
 * Turns the four fixed colour schemes into gradient colours, reads and writes TagCloudSettings in
 * the TAG CLOUD section, and pushes the settings onto a TtwWordCloud. applyScheme is the only
 * place a scheme number becomes colours. ReadTagCloudSettings calls it and lays stored colours
 * over the result only for the custom scheme. ApplyTagCloudSettings runs ApplyTagCloudStyle and
 * then a layout; the style sets the gradient first and then chooses between gradient and palette
 * colouring.
 */
#include "charts/TagCloudSettings.h"

#include "charts/WordCloud.h"
#include "services/Settings.h"

namespace vx {
namespace {
const QString kTagCloudSettingsSection = QStringLiteral("TAG CLOUD");
}

// Fields come in the order end, middle, start. Any scheme outside 0 to 3 gives all clNone with no
// middle.
ColorSchemeColors TagColorScheme(int scheme) {
  switch (scheme) {
    case 0:
      return {0x00FF00, 0xFF0000, 0x0000FF, true};
    case 1:
      return {0x0000FF, clNone, 0x8DE9F3, true};
    case 2:
      return {0xA46242, clNone, 0x829643, false};
    case 3:
      return {0xC0C0C0, 0x808080, 0x000000, false};
    default:
      return {clNone, clNone, clNone, false};
  }
}

void TagCloudSettings::applyScheme(int scheme) {
  // The number is kept even when the colours are not changed: applyScheme(4) records the custom
  // scheme and leaves the current colours alone.
  colorScheme = scheme;
  if (scheme < 0 || scheme >= kCustomColorScheme) return;
  const ColorSchemeColors c = TagColorScheme(scheme);
  endColor = c.endColor;
  midColor = c.middleColor;
  startColor = c.startColor;
  isMiddle = c.isMiddle;
}

void ReadTagCloudSettings(TagCloudSettings& s) {
  s.palette = ReadIniInteger(kTagCloudSettingsSection, QStringLiteral("Palette"), s.palette);
  s.applyScheme(
      ReadIniInteger(kTagCloudSettingsSection, QStringLiteral("Color Scheme"), s.colorScheme));
  // Stored colours are read only for the custom scheme, each with the current colour as its
  // default; the other schemes use the fixed colours set just above.
  if (s.colorScheme == kCustomColorScheme) {
    s.endColor = ReadIniInteger(kTagCloudSettingsSection, QStringLiteral("End color"), s.endColor);
    s.midColor = ReadIniInteger(kTagCloudSettingsSection, QStringLiteral("Mid color"), s.midColor);
    s.startColor =
        ReadIniInteger(kTagCloudSettingsSection, QStringLiteral("Start color"), s.startColor);
  }
  // The font goes through its text form, with the current font's text as the default.
  StringToFont(
      ReadIniString(kTagCloudSettingsSection, QStringLiteral("Font"), FontToString(s.font)),
      s.font);
  s.shadowSize = ReadIniInteger(kTagCloudSettingsSection, QStringLiteral("Shadow"), s.shadowSize);
  s.ellipse = ReadIniBool(kTagCloudSettingsSection, QStringLiteral("Ellipse"), s.ellipse);
  s.fromCenter = ReadIniBool(kTagCloudSettingsSection, QStringLiteral("From Center"), s.fromCenter);
  s.colorEach = ReadIniBool(kTagCloudSettingsSection, QStringLiteral("Color Each"), s.colorEach);
}

void WriteTagCloudSettings(const TagCloudSettings& s) {
  // The colours are written whatever the scheme. isMiddle and shadow are not stored: on reading,
  // isMiddle comes from applyScheme, or stays as it was for the custom scheme.
  WriteIniBool(kTagCloudSettingsSection, QStringLiteral("Color Each"), s.colorEach);
  WriteIniInteger(kTagCloudSettingsSection, QStringLiteral("Palette"), s.palette);
  WriteIniInteger(kTagCloudSettingsSection, QStringLiteral("Color Scheme"), s.colorScheme);
  WriteIniInteger(kTagCloudSettingsSection, QStringLiteral("End color"), s.endColor);
  WriteIniInteger(kTagCloudSettingsSection, QStringLiteral("Mid color"), s.midColor);
  WriteIniInteger(kTagCloudSettingsSection, QStringLiteral("Start color"), s.startColor);
  WriteIniString(kTagCloudSettingsSection, QStringLiteral("Font"), FontToString(s.font));
  WriteIniInteger(kTagCloudSettingsSection, QStringLiteral("Shadow"), s.shadowSize);
  WriteIniBool(kTagCloudSettingsSection, QStringLiteral("Ellipse"), s.ellipse);
  WriteIniBool(kTagCloudSettingsSection, QStringLiteral("From Center"), s.fromCenter);
}

void ApplyGradient(TtwWordCloud& cloud, const TagCloudSettings& s) {
  // Switches off palette colouring so the gradient applies; ApplyTagCloudStyle then sets it again
  // from colorEach.
  cloud.UsePalette = false;
  cloud.Gradient.StartColor = s.startColor;
  cloud.Gradient.EndColor = s.endColor;
  cloud.Gradient.MiddleColor = s.isMiddle ? s.midColor : clNone;
}

void ApplyTagCloudSettings(TtwWordCloud& cloud, const TagCloudSettings& s) {
  ApplyTagCloudStyle(cloud, s);
  cloud.GenerateCloud(true);
}

void ApplyTagCloudStyle(TtwWordCloud& cloud, const TagCloudSettings& s) {
  // The scheme's gradient is set either way; palette colouring then overrides it.
  ApplyGradient(cloud, s);
  // Must follow ApplyGradient, which always resets UsePalette to false.
  cloud.UsePalette = s.colorEach;
  cloud.CloudShape = s.ellipse ? csEllipse : csRectangle;
  cloud.PlaceWordAtCenter = s.fromCenter;
  // Passes the shadow box, not shadowSize.
  cloud.SetShadow(s.shadow);
}

}  // namespace vx
