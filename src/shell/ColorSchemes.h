#pragma once
// The colour schemes of the program's windows: the 18 entries of the settings
// dialog's scheme list, the colours each gives the main window's pages, and the
// derived colours other windows paint with.
#include <QColor>
#include <QString>
#include <QStringList>

namespace vx {

inline constexpr int kColorSchemeCount = 18;
inline constexpr int kDefaultColorScheme = 16;       // "Windows 10"
inline constexpr int kUnknownStyleNameScheme = 5;    // a stored name that is no entry
inline constexpr QRgb kSelectionColor = 0xFF7297D6;  // selections of grids and trees

struct ColorScheme {
  const char* name;  // entry text of the scheme list
  int styleNo;       // ordinal written to the maker settings file
  QRgb page;
  QRgb pageEnd;
  QRgb pageBorder;
  QRgb tabBackground;
};

// Entry `index` (0..17) of the scheme list.
const ColorScheme& ColorSchemeEntry(int index);
QStringList ColorSchemeNames();
// Index of the entry with exactly this text; -1 when none.
int ColorSchemeIndex(const QString& name);

// The colours in force, after the scheme was chosen.
struct ActiveColors {
  int scheme = kDefaultColorScheme;
  QColor page;
  QColor pageEnd;
  QColor pageBorder;
  QColor tabBackground;
  QColor selectedTab;
  QColor gridFixed;    // GridFixedColor: fixed cells of the result grids
  QColor gaugeUnused;  // progress meter
  QColor gaugeUsed;
  bool flatGrid = true;  // "Flat tables (without grid lines)"
};

ActiveColors& activeColors();

// Puts the scheme's colours in force; an index outside the list changes nothing
// and returns false.
bool SelectColorScheme(int index);

}  // namespace vx
