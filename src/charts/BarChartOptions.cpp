/*
 * Loads and saves the bar chart options in one settings section, and maps the dialog's style and
 * gradient list entries to what the chart draws. Reading and writing both go through the same key
 * visitor, so each key is named once and both directions use the same list in the same order.
 */
#include "charts/BarChartOptions.h"

#include <QFileInfo>

#include "platform/IniFile.h"

namespace vx {
namespace {
const QString kSection = QStringLiteral("BARCHART");

// Every key once, for reading and writing alike.
template <class Options, class Bool, class Int>
void visitKeys(Options& o, Bool b, Int i) {
  b("Grid", o.grid);
  b("Marks", o.marks);
  b("Arrow", o.arrow);
  b("Outline", o.outline);
  i("Grid style", o.gridStyle);
  i("Bar style", o.barStyle);
  i("Gradient style", o.gradientStyle);
  i("Outline color", o.outlineColor);
  b("Dark3D", o.dark3D);
  b("Orthogonal", o.orthogonal);
  i("Zoom", o.zoom);
  i("Pct3D", o.pct3D);
  i("Perspective", o.perspective);
  i("BarWidth", o.barWidth);
  i("BarDepth", o.barDepth);
}
}  // namespace

void LoadBarChartOptions(const QString& iniFile, BarChartOptions& o) {
  // Each field's current value is the default handed to ReadBool or ReadInteger, so keys missing
  // from the file keep what the caller set.
  if (iniFile.isEmpty() || !QFileInfo::exists(iniFile)) return;
  // An exception ends reading silently; keys read before it keep their new values and the rest
  // keep their old ones.
  try {
    const TIniFile ini(iniFile);
    visitKeys(
        o,
        [&](const char* key, bool& v) { v = ini.ReadBool(kSection, QString::fromLatin1(key), v); },
        [&](const char* key, int& v) {
          v = ini.ReadInteger(kSection, QString::fromLatin1(key), v);
        });
  } catch (...) {
  }
}

void SaveBarChartOptions(const QString& iniFile, const BarChartOptions& o) {
  if (iniFile.isEmpty()) return;
  try {
    TIniFile ini(iniFile);
    visitKeys(
        o, [&](const char* key, bool v) { ini.WriteBool(kSection, QString::fromLatin1(key), v); },
        [&](const char* key, int v) { ini.WriteInteger(kSection, QString::fromLatin1(key), v); });
    // The file update sits inside the try as well, so a failure there is ignored like the writes.
    ini.UpdateFile();
  } catch (...) {
  }
}

int KitBarStyle(int styleIndex) {
  if (styleIndex < 0) return 0;
  // Examples: entry 13 gives style 14, entry 5 stays 5, and -1 (no entry) gives 0.
  return styleIndex == 13 ? 14 : styleIndex;
}

int ValidBarStyle(int style) { return style >= 0 && style <= 14 ? style : 0; }

// Examples: entry 0 gives -1, entry 1 gives direction 0, and entry 10 gives 9.
int GradientDirection(int gradientIndex) { return gradientIndex <= 0 ? -1 : gradientIndex - 1; }

}  // namespace vx
