#pragma once
// The choices of the bar and pie chart options dialog, kept in the section "BARCHART"
// of a settings file, and the mapping of its style and gradient lists.
#include <QString>

namespace vx {

struct BarChartOptions {
  bool grid = true;
  bool marks = false;  // values above the bars
  bool arrow = false;  // anchor lines of the values
  bool outline = false;
  int gridStyle = 0;      // solid, dashed, dotted, dash dot, dash dot dot
  int barStyle = 0;       // the style list's entry
  int gradientStyle = 0;  // 0 none, then the ten directions
  int outlineColor = 0xC0C0C0;
  bool dark3D = true;
  bool orthogonal = false;
  int zoom = 100, pct3D = 50, perspective = 25;
  int barWidth = 70, barDepth = 100;
  bool operator==(const BarChartOptions&) const = default;
};

// Reads the section with each key's default the value `options` holds; a missing or
// unreadable file leaves them.
void LoadBarChartOptions(const QString& iniFile, BarChartOptions& options);
// Writes the section; failures are ignored (the choices stay for the run).
void SaveBarChartOptions(const QString& iniFile, const BarChartOptions& options);

// The bar style the chart draws for an entry of the style list: "Round Rectangle" (13)
// is style 14, no entry is style 0.
int KitBarStyle(int styleIndex);
// A stored bar style: the chart kit's styles 0 to 14, anything else is style 0.
int ValidBarStyle(int style);
// The gradient direction of an entry of the gradient list (0 to 9), -1 for "None".
int GradientDirection(int gradientIndex);

}  // namespace vx
