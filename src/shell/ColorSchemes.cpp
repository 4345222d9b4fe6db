/*
 * Holds the fixed table of colour schemes and the single set of colours in force. activeColors
 * starts from the default scheme. SelectColorScheme copies a scheme's four colours into that set
 * and derives the selected tab, progress meter and fixed grid cell colours from them, with
 * per-index overrides. Other code reads activeColors after a selection.
 */
#include "shell/ColorSchemes.h"

namespace vx {
namespace {

constexpr QRgb kButtonFace = 0xFFF0F0F0;
constexpr QRgb k3DLight = 0xFFE3E3E3;

// Page, page end (gradient), border and tab background of each scheme, chosen
// to match the look the scheme names.
constexpr ColorScheme kSchemes[kColorSchemeCount] = {
    {"System default", 6, kButtonFace, kButtonFace, 0xFFA0A0A0, k3DLight},
    {"Office 2003 Blue", 0, 0xFFC3DAF9, 0xFF9EBEF5, 0xFF002D96, 0xFFE3EFFF},
    {"Office 2003 Silver", 1, 0xFFE8E8EE, 0xFFC1C2D2, 0xFF7C7C94, 0xFFF7F7F9},
    {"Office 2003 Olive", 2, 0xFFF4F7DE, 0xFFB7C691, 0xFF60774E, 0xFFFAFAF0},
    {"Office 2003 Classic", 3, 0xFFF7F6F5, 0xFFD4D0C8, 0xFF808080, 0xFFFFFFFF},
    {"Office 2007 Luna", 4, 0xFFD5E4F2, 0xFFC1D8F0, 0xFF6593CF, 0xFFE3EDF9},
    {"Office 2007 Obsidian", 5, 0xFF535353, 0xFF464646, 0xFF2F2F2F, 0xFF6C6C6C},
    {"Office 2007 Silver", 9, 0xFFDDE0E4, 0xFFC6CBD2, 0xFF8F96A0, 0xFFF2F3F5},
    {"Office 2010 Black", 15, 0xFF474747, 0xFF383838, 0xFF2A2A2A, 0xFF6E6E6E},
    {"Office 2010 Blue", 13, 0xFFCFDDEE, 0xFFBDD0E6, 0xFFA0B4CC, 0xFFE4ECF7},
    {"Office 2010 Silver", 14, 0xFFE9EDF1, 0xFFDCE1E7, 0xFFA5ACB5, 0xFFF7F8F9},
    {"Office 2013 Grey", 19, 0xFFF3F3F3, 0xFFE6E6E6, 0xFFC6C6C6, 0xFFFFFFFF},
    {"Office 2013 Light Gray", 18, 0xFFFAFAFA, 0xFFF3F3F3, 0xFFD4D4D4, 0xFFFFFFFF},
    {"Office 2013 White", 17, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFD4D4D4, 0xFFFFFFFF},
    {"Office 2016 Gray", 22, 0xFFD4D4D4, 0xFFC6C6C6, 0xFFABABAB, 0xFFE6E6E6},
    {"Office 2016 White", 21, 0xFFFFFFFF, 0xFFF5F5F5, 0xFFD4D4D4, 0xFFFFFFFF},
    {"Windows 10", 20, 0xFFFFFFFF, 0xFFF0F0F0, 0xFFCCCEDB, 0xFFF3F3F3},
    {"Whidbey", 7, 0xFFF5F4EE, 0xFFE6E4D8, 0xFFACA899, 0xFFFCFCFE},
};

}  // namespace

const ColorScheme& ColorSchemeEntry(int index) { return kSchemes[index]; }

QStringList ColorSchemeNames() {
  QStringList names;
  for (const ColorScheme& s : kSchemes) names << QString::fromLatin1(s.name);
  return names;
}

// Exact, case-sensitive match of the whole name; the name list is rebuilt on every call.
int ColorSchemeIndex(const QString& name) { return ColorSchemeNames().indexOf(name); }

ActiveColors& activeColors() {
  // Built once, on first use. It gives what SelectColorScheme(kDefaultColorScheme) would give,
  // because that scheme's page and border differ and its border is not black, so the meter
  // fallbacks never apply to it.
  static ActiveColors colors = [] {
    ActiveColors c;
    const ColorScheme& s = kSchemes[kDefaultColorScheme];
    c.page = QColor::fromRgb(s.page);
    c.pageEnd = QColor::fromRgb(s.pageEnd);
    c.pageBorder = QColor::fromRgb(s.pageBorder);
    c.tabBackground = c.pageBorder;
    c.selectedTab = c.page;
    c.gridFixed = c.pageEnd;
    c.gaugeUnused = c.page;
    c.gaugeUsed = c.pageBorder;
    return c;
  }();
  return colors;
}

bool SelectColorScheme(int index) {
  if (index < 0 || index >= kColorSchemeCount) return false;
  const ColorScheme& s = kSchemes[index];
  ActiveColors& c = activeColors();
  c.scheme = index;
  c.page = QColor::fromRgb(s.page);
  c.pageEnd = QColor::fromRgb(s.pageEnd);
  c.pageBorder = QColor::fromRgb(s.pageBorder);
  c.tabBackground = QColor::fromRgb(s.tabBackground);
  c.selectedTab = c.page;
  if (index == 0) {
    c.selectedTab = QColor::fromRgb(kButtonFace);
    c.tabBackground = QColor::fromRgb(k3DLight);
  }
  // The default scheme's tabs use its border colour rather than its own tab background entry.
  if (index == kDefaultColorScheme) c.tabBackground = c.pageBorder;

  // The progress meter must stay visible on every scheme.
  c.gaugeUnused = c.page;
  c.gaugeUsed = c.pageBorder;
  // Fallbacks apply in order. A border equal to the page gives blue; then a black border takes the
  // tab background, which is already settled above.
  if (c.gaugeUsed == c.gaugeUnused) c.gaugeUsed = QColor(0, 0, 255);
  if (c.gaugeUsed == QColor(Qt::black)) c.gaugeUsed = c.tabBackground;

  // Fixed grid cells default to the gradient end. The indexes below use the page, the tab
  // background or a fixed colour instead.
  c.gridFixed = c.pageEnd;
  switch (index) {
    case 0:
    case 1:
    case 3:
    case 6:
      c.gridFixed = c.page;
      break;
    case 2:
    case 4:
    case 7:
      c.gridFixed = c.tabBackground;
      break;
    case 5:
      c.gridFixed = QColor(0xE0, 0xEB, 0xF8);
      break;
    case 8:
      c.gridFixed = QColor::fromRgb(kButtonFace);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace vx
