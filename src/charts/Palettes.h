#pragma once
// The palettes the user chooses for charts and clouds: the dialogs' list (item k is
// chart palette index k + 1 and cloud palette k, item 21 "Custom..."), the named
// custom palettes of the section "PALETTE", the current custom palette and the
// cluster palette of the co-occurrence window.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "charts/ChartColors.h"

namespace vx {

inline constexpr int kCustomPaletteItem = 21;
inline constexpr int kMaxCustomColors = 20;
using CustomPanels = std::array<TColor, kMaxCustomColors>;

// "Excel" … "Seewash", "Custom...".
QStringList PaletteListNames();
// The colours of a list item; "Custom..." gives the custom colours.
std::vector<TColor> PaletteItemColors(int item);
// The colour of point n (from 0) of a chart with this palette index (0: the custom colours).
QColor ChartPaletteColor(int paletteIndex, int point);

// The twenty colours of a first start.
const CustomPanels& BuiltInCustomColors();

// A palette name becomes part of a settings key, so "=", "[", "]" and line breaks are
// refused, as is an empty name.
bool ValidPaletteName(const QString& name);
// Names of the stored palettes in file order (entries "<name>-1=").
QStringList StoredPaletteNames();
// Reads colours 1 … 20 of the palette into the panels until the first missing one;
// returns the number read, at least 1 (panels not read keep their colours).
int LoadCustomPalette(const QString& name, CustomPanels& panels);
// Writes colours 1 … count and deletes the keys above count.
void SaveCustomPalette(const QString& name, const CustomPanels& panels, int count);
void DeleteCustomPalette(const QString& name);

// [VERBOLEX] "Custom Palette": program settings, then the project's options file.
QString CurrentCustomPaletteName();
void SetCurrentCustomPaletteName(const QString& name);

// The co-occurrence window's cluster palette (a list item, 10 at start) and the
// single colour kept beside it.
int& ClusterPaletteIndex();
QColor ClusterPaletteColor(int cluster);
void ReadClusterPaletteSettings();
void WriteClusterPaletteSettings();
TColor ClusterSingleColor();

}  // namespace vx
