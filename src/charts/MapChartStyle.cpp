/*
 * Keeps one style record per scatter map for the whole run and moves it to and from the program
 * settings file. MapChartStyleOf hands out a reference into a static map, creating a default
 * record on first use and stamping its name. Read and WriteMapChartStyle use that name as the
 * section for chart-wide keys and, with a series suffix, as the section for series keys. Point
 * styles are held as list positions and turned into library codes by PointStyleLibraryCode. The
 * hook record is a single static shared by every caller.
 */
#include "charts/MapChartStyle.h"

#include <map>

#include "services/Settings.h"

namespace vx {

QStringList MapChartNames() {
  return {QStringLiteral("Chart1"), QStringLiteral("Chart2"), QStringLiteral("TopicChart1")};
}

// std::map never moves its elements on insertion, so the returned reference stays valid for the
// run. operator[] creates a default-styled entry for an unknown name, and the name is rewritten on
// each call so the section names used below always match the key.
MapChartStyle& MapChartStyleOf(const QString& chart) {
  static std::map<QString, MapChartStyle> styles;
  MapChartStyle& style = styles[chart];
  style.name = chart;
  return style;
}

// Any series other than 1 selects series 0 and section suffix 0, so series 5 reads "Chart1_0".
// Every key falls back to the value already held, so fields missing from the file stay unchanged.
// The chart-wide keys are read on every call, so reading both series reads them twice.
void ReadMapChartStyle(MapChartStyle& c, int series) {
  MapSeriesStyle& s = c.series[size_t(series == 1 ? 1 : 0)];
  const QString section = c.name + QLatin1Char('_') + QString::number(series == 1 ? 1 : 0);
  s.marksTransparent = ReadIniBool(section, QStringLiteral("Mark transparent"), s.marksTransparent);
  s.marksBackground = ReadIniInteger(section, QStringLiteral("Mark background"), s.marksBackground);
  s.marksFrame = ReadIniBool(section, QStringLiteral("Mark frame"), s.marksFrame);
  s.markGap = ReadIniInteger(section, QStringLiteral("Mark gap"), s.markGap);
  s.pointVisible = ReadIniBool(section, QStringLiteral("Point visible"), s.pointVisible);
  s.pointStyle = ReadIniInteger(section, QStringLiteral("Point style"), s.pointStyle);
  s.point3D = ReadIniBool(section, QStringLiteral("Point 3D"), s.point3D);
  s.gradient = ReadIniBool(section, QStringLiteral("Gradient"), s.gradient);
  s.pointSize = ReadIniInteger(section, QStringLiteral("Point size"), s.pointSize);
  // The font goes through its string form: the current font, serialized, is the default, and the
  // result is parsed back into the same field.
  StringToFont(ReadIniString(section, QStringLiteral("Marks font"), FontToString(s.marksFont)),
               s.marksFont);
  s.transparency = ReadIniInteger(section, QStringLiteral("Transparency"), s.transparency);

  c.background = ReadIniInteger(c.name, QStringLiteral("Background"), c.background);
  c.wallVisible = ReadIniBool(c.name, QStringLiteral("Wall visible"), c.wallVisible);
  c.wallTransparent = ReadIniBool(c.name, QStringLiteral("Wall transparent"), c.wallTransparent);
  c.wall3D = ReadIniBool(c.name, QStringLiteral("Wall 3D"), c.wall3D);
  c.showTitle = ReadIniBool(c.name, QStringLiteral("Show Title"), c.showTitle);
  c.title = ReadIniString(c.name, QStringLiteral("Title"), c.title);
  StringToFont(ReadIniString(c.name, QStringLiteral("Title font"), FontToString(c.titleFont)),
               c.titleFont);
  c.bubbleSize = ReadIniInteger(c.name, QStringLiteral("Bubble size"), c.bubbleSize);
  c.transparency = ReadIniInteger(c.name, QStringLiteral("Transparency"), c.transparency);
}

// Mirrors ReadMapChartStyle key for key and uses the same series clamp. It writes the chart-wide
// keys on each call, whichever series is chosen.
void WriteMapChartStyle(const MapChartStyle& c, int series) {
  const MapSeriesStyle& s = c.series[size_t(series == 1 ? 1 : 0)];
  const QString section = c.name + QLatin1Char('_') + QString::number(series == 1 ? 1 : 0);
  WriteIniBool(section, QStringLiteral("Mark transparent"), s.marksTransparent);
  WriteIniInteger(section, QStringLiteral("Mark background"), s.marksBackground);
  WriteIniBool(section, QStringLiteral("Mark frame"), s.marksFrame);
  WriteIniInteger(section, QStringLiteral("Mark gap"), s.markGap);
  WriteIniBool(section, QStringLiteral("Point visible"), s.pointVisible);
  WriteIniInteger(section, QStringLiteral("Point style"), s.pointStyle);
  WriteIniBool(section, QStringLiteral("Point 3D"), s.point3D);
  WriteIniBool(section, QStringLiteral("Gradient"), s.gradient);
  WriteIniInteger(section, QStringLiteral("Point size"), s.pointSize);
  WriteIniString(section, QStringLiteral("Marks font"), FontToString(s.marksFont));
  WriteIniInteger(section, QStringLiteral("Transparency"), s.transparency);

  WriteIniInteger(c.name, QStringLiteral("Background"), c.background);
  WriteIniBool(c.name, QStringLiteral("Wall visible"), c.wallVisible);
  WriteIniBool(c.name, QStringLiteral("Wall transparent"), c.wallTransparent);
  WriteIniBool(c.name, QStringLiteral("Wall 3D"), c.wall3D);
  WriteIniBool(c.name, QStringLiteral("Show Title"), c.showTitle);
  WriteIniString(c.name, QStringLiteral("Title"), c.title);
  WriteIniString(c.name, QStringLiteral("Title font"), FontToString(c.titleFont));
  WriteIniInteger(c.name, QStringLiteral("Bubble size"), c.bubbleSize);
  WriteIniInteger(c.name, QStringLiteral("Transparency"), c.transparency);
}

// Positions outside 0…10 fall back to code 1. For example, position 4 ("Diamond" in
// PointStyleNames) gives code 7.
int PointStyleLibraryCode(int position) {
  static const int codes[] = {0, 1, 2, 3, 7, 8, 10, 11, 12, 15, 14};
  return position >= 0 && position <= 10 ? codes[position] : 1;
}

// The order must match the positions PointStyleLibraryCode translates: eleven names for positions
// 0…10.
QStringList PointStyleNames() {
  return {QStringLiteral("Square"),        QStringLiteral("Circle"),
          QStringLiteral("Triangle"),      QStringLiteral("Down Triangle"),
          QStringLiteral("Diamond"),       QStringLiteral("Small dot"),
          QStringLiteral("Left Triangle"), QStringLiteral("Right Triangle"),
          QStringLiteral("Hexagon"),       QStringLiteral("Arrow"),
          QStringLiteral("Donut")};
}

// Function-local static: one hook record for the program, created on first call.
MapChartHooks& mapChartHooks() {
  static MapChartHooks hooks;
  return hooks;
}

}  // namespace vx
