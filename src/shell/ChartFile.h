#pragma once
// The chart save dialog's six file kinds and what decides them: the filter,
// the extension a name gets, the kind remembered under [OPTIONS] "Image format",
// and the program's own chart file (a JSON document of title, axes and series).
// Writing a chart widget is SaveChartToDisk (ChartFileFrm.h).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

// Positions in the dialog's filter; the stored index keeps its meaning.
enum ChartFileKind {
  ChartFileNative = 1,  // ".VXX", the chart's data as JSON
  ChartFileBmp = 2,
  ChartFileSvg = 3,
  ChartFilePdf = 4,
  ChartFilePng = 5,
  ChartFileJpeg = 6
};

// "Verbolex Chart (*.VXX)|*.VXX|Windows Bitmap (*.BMP)|*.BMP|..." in the order above.
QString ChartFileFilter();
// ".VXX", ".BMP", ".SVG", ".PDF", ".PNG", ".JPG"; PNG's for an index out of range.
QString ChartFileExtension(int kind);
// The name with `extension` appended when it has none; a name with any extension keeps it.
QString EnsureChartFileExtension(const QString& fileName, const QString& extension);

// [OPTIONS] "Image format" (default 5); a stored value out of range reads as 5.
int ChartImageFormat();
void SetChartImageFormat(int kind);

// The program's own chart file.
struct ChartAxisData {
  QString orientation;  // "horizontal" or "vertical"
  QString title;
  QString kind;  // "value", "category", "log", "datetime", "other"
  double min = 0, max = 0;
  QStringList categories;
};
struct ChartPointData {
  double x = 0, y = 0;
  QString label;
};
struct ChartSeriesData {
  QString name;
  QString kind;  // "line", "spline", "scatter", "area", "bar", "pie", "other"
  std::vector<ChartPointData> points;
};
struct ChartDocument {
  QString title;
  std::vector<ChartAxisData> axes;
  std::vector<ChartSeriesData> series;
};
QByteArray ChartDocumentJson(const ChartDocument& chart);

}  // namespace vx
