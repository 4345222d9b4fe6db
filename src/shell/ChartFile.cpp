/*
 * Maps the chart save dialog's kind index (1 to 6) to its filter text and extension, completes a
 * chosen file name with that extension, keeps the last kind under [OPTIONS] "Image format", and
 * turns a ChartDocument into the program's own indented JSON chart file. kExtensions is read at
 * kind minus one, so its order must match ChartFileKind and the entries of the filter string.
 */
#include "shell/ChartFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "services/Settings.h"
#include "services/Translate.h"

namespace vx {
namespace {

// The same context string is used by ChartFileFrm.cpp, so the texts of both files share one
// translation context.
constexpr Translator trChartFile{"vx::ChartFile"};

const char* const kExtensions[] = {".VXX", ".BMP", ".SVG", ".PDF", ".PNG", ".JPG"};

}  // namespace

QString ChartFileFilter() {
  // Windows metafiles mean nothing here: entries 3 and 4 are the vector formats of this platform.
  return trChartFile(
      "Verbolex Chart (*.VXX)|*.VXX|Windows Bitmap (*.BMP)|*.BMP|"
      "Scalable Vector Graphics (*.SVG)|*.SVG|Portable Document Format (*.PDF)|*.PDF|"
      "Portable Network Graphic file (*.PNG)|*.PNG|JPeg (*.JPG)|*.JPG");
}

QString ChartFileExtension(int kind) {
  // Any index outside 1 to 6 falls back to PNG, which keeps the array read below in bounds: kind 0
  // or 7 both give ".PNG".
  if (kind < ChartFileNative || kind > ChartFileJpeg) kind = ChartFilePng;
  // Kind 3 reads kExtensions[2], ".SVG".
  return QLatin1String(kExtensions[kind - 1]);
}

QString EnsureChartFileExtension(const QString& fileName, const QString& extension) {
  // The suffix is taken from the file name only, after its last dot, so "a.old.png" is kept as it
  // is while "chart" gets the extension.
  if (!QFileInfo(fileName).suffix().isEmpty()) return fileName;
  QString name = fileName;
  // A trailing dot gives an empty suffix; dropping it makes "chart." become "chart.PNG" rather
  // than "chart..PNG".
  if (name.endsWith(u'.')) name.chop(1);
  return name + extension;
}

int ChartImageFormat() {
  const int kind =
      ReadIniInteger(QStringLiteral("OPTIONS"), QStringLiteral("Image format"), ChartFilePng);
  // A stored 0 or 9 reads as 5.
  return kind >= ChartFileNative && kind <= ChartFileJpeg ? kind : ChartFilePng;
}

void SetChartImageFormat(int kind) {
  // The value is written unchecked; only ChartImageFormat corrects it when read back.
  WriteIniInteger(QStringLiteral("OPTIONS"), QStringLiteral("Image format"), kind);
}

QByteArray ChartDocumentJson(const ChartDocument& chart) {
  QJsonArray axes;
  for (const ChartAxisData& a : chart.axes) {
    QJsonObject axis{{"orientation", a.orientation},
                     {"title", a.title},
                     {"kind", a.kind},
                     {"min", a.min},
                     {"max", a.max}};
    // The "categories" key is left out for axes without categories, and "label" likewise for
    // unlabelled points.
    if (!a.categories.isEmpty())
      axis.insert("categories", QJsonArray::fromStringList(a.categories));
    axes.append(axis);
  }
  QJsonArray series;
  for (const ChartSeriesData& s : chart.series) {
    QJsonArray points;
    for (const ChartPointData& p : s.points) {
      QJsonObject point{{"x", p.x}, {"y", p.y}};
      if (!p.label.isEmpty()) point.insert("label", p.label);
      points.append(point);
    }
    series.append(QJsonObject{{"name", s.name}, {"kind", s.kind}, {"points", points}});
  }
  // The root is tagged with the format name and version 1 beside the title, axes and series.
  const QJsonObject root{{"format", "Verbolex chart"},
                         {"version", 1},
                         {"title", chart.title},
                         {"axes", axes},
                         {"series", series}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}  // namespace vx
