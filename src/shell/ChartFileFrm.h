#pragma once
// SaveChartToDisk: the one service through which chart windows save their
// chart. It asks for a file with the six kinds of ChartFile.h, remembers the
// kind chosen and writes the chart widget: pictures through grab(), SVG and
// PDF through render(), the program's chart file from a Qt Charts chart.
#include <QString>

#include "shell/ChartFile.h"

class QWidget;
QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace vx {

// Asks ExportAllowed first. Returns the file written, empty when nothing was.
QString SaveChartToDisk(QWidget* chart);
// Writes the widget in the kind (1 to 6) to exactly this name. Throws
// std::runtime_error when the file cannot be written or the kind needs a Qt
// Charts chart the widget does not hold.
void WriteChartFile(QWidget* chart, const QString& fileName, int kind);
// The title, axes and series of a Qt Charts chart, the series read generically.
ChartDocument ChartDocumentOf(const QChart* chart);

}  // namespace vx
