#pragma once
// The look of the three scatter maps of other windows: "Chart1" (the co-occurrence
// window's 2D map), "Chart2" (its 3D map) and "TopicChart1" (the topic map). Each
// has a point series (0) and a bubble series (1). The maps read their style from
// here; "Chart Options" edits it and keeps it in the program settings file.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "charts/ChartColors.h"
#include "charts/FontText.h"

namespace vx {

struct MapSeriesStyle {
  bool marksTransparent = true;
  TColor marksBackground = clWhite;
  bool marksFrame = false;
  int markGap = 0;
  bool pointVisible = true;
  int pointStyle = 1;  // list position: "Circle"
  bool point3D = false;
  bool gradient = true;
  int pointSize = 3;
  FontSpec marksFont;
  int transparency = 30;
  bool operator==(const MapSeriesStyle&) const = default;
};

struct MapChartStyle {
  QString name;
  std::array<MapSeriesStyle, 2> series;
  TColor background = clWhite;
  bool wallVisible = false;
  bool wallTransparent = true;
  bool wall3D = false;
  bool showTitle = false;
  QString title;
  FontSpec titleFont;
  int bubbleSize = 20;  // the chart's bubble scale × 100
  int transparency = 30;
  bool operator==(const MapChartStyle&) const = default;
};

// The three charts by name, in the order their stored styles are applied.
QStringList MapChartNames();
// The style of a chart ("Chart1", "Chart2" or "TopicChart1"); lives for the run.
MapChartStyle& MapChartStyleOf(const QString& chart);

// Sections "<chart>_<series>" and "<chart>"; every key read takes the current value
// as its default.
void ReadMapChartStyle(MapChartStyle& style, int series);
void WriteMapChartStyle(const MapChartStyle& style, int series);

// The point-style list positions 0 … 10 as the chart library numbered its pointer
// styles (0-3 unchanged, then 7, 8, 10, 11, 12, 15, 14).
int PointStyleLibraryCode(int position);
QStringList PointStyleNames();

// What the dialog needs of the map windows; empty members are skipped.
struct MapChartHooks {
  // Whether the chart's bubble button is down (series 1 shown and edited).
  std::function<bool(const QString& chart)> bubbleButtonDown;
  std::function<void(const QString& chart)> redraw;
};
MapChartHooks& mapChartHooks();

}  // namespace vx
