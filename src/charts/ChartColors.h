#pragma once
// Colours as the settings files and the stored clouds keep them (blue in the high
// byte, red in the low byte, system colours negative), the 21 named palettes shared
// by charts and word clouds, and the one custom palette of the program.
#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vx {

using TColor = std::int32_t;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

// The screen colour of a stored colour; system colours get a fixed look of their own.
QColor ColorOf(TColor color);
TColor ColorValue(const QColor& color);

enum TtwColorPalette {
  cpExcel,
  cpVictorian,
  cpPastels,
  cpSolid,
  cpClassic,
  cpWeb,
  cpModern,
  cpRainbow,
  cpWindowsXP,
  cpMacOS,
  cpWindowsVista,
  cpGrayScale,
  cpOpera,
  cpWarm,
  cpCool,
  cpOnBlack,
  cpMetro,
  cpiOS,
  cpAndroid,
  cpLookout,
  cpSeawash,
  cpCustom
};
inline constexpr int kNamedPaletteCount = 21;

// The colours of a named palette (cpCustom gives the custom list).
std::vector<TColor> PaletteColors(TtwColorPalette palette);

// The program-wide custom colours (SetCustomColor of every cloud).
void SetCustomColor(const std::vector<TColor>& colors);
const std::vector<TColor>& CustomColors();

}  // namespace vx
