#pragma once
// Map markers kept with a categorization model: the section [MARKERS] of its file, one
// "topic=marker value" line per topic that has a marker chosen by hand.
#include <QMap>
#include <QString>
#include <QStringList>

namespace vx {

// Topic -> marker value from the lines of a model file.
QMap<QString, QString> ModelMarkers(const QStringList& fileLines);
// The lines with their [MARKERS] section replaced (dropped when `markers` is empty); the
// section goes before "[END]" when the file has one, else at the end.
QStringList WithModelMarkers(const QStringList& fileLines, const QMap<QString, QString>& markers);
// The markers of a model file; none when it cannot be read.
QMap<QString, QString> ReadModelMarkers(const QString& modelFile);
// Rewrites only the markers of the file (UTF-8 with BOM, CR LF). Throws std::runtime_error
// with the reason when the file cannot be read or replaced.
void WriteModelMarkers(const QString& modelFile, const QMap<QString, QString>& markers);

}  // namespace vx
