/*
 * Reads and rewrites the [MARKERS] section of a model file's lines. ModelMarkers turns the
 * section's lines into a topic map, and WithModelMarkers drops any old section and inserts a new
 * one built from a map. ReadModelMarkers and WriteModelMarkers wrap these around reading the file
 * and replacing it on disk; the reader turns a missing file or any exception into an empty map.
 */
#include "dictionaries/ModelMarkers.h"

#include <QFileInfo>
#include <stdexcept>

#include "dictionaries/TextLines.h"

namespace vx {

namespace {
const QString kMarkersHeader = QStringLiteral("[MARKERS]");
}  // namespace

QMap<QString, QString> ModelMarkers(const QStringList& fileLines) {
  QMap<QString, QString> out;
  for (const QString& line : SectionLines(fileLines, kMarkersHeader)) {
    // Marker values hold digits and TABs only, so the last "=" ends the topic.
    const qsizetype eq = line.lastIndexOf(u'=');
    // eq > 0 skips lines with no "=" and lines that start with one, so a topic is never empty; a
    // later line with the same topic replaces the earlier one in the map.
    if (eq > 0) out.insert(line.left(eq), line.mid(eq + 1));
  }
  return out;
}

QStringList WithModelMarkers(const QStringList& fileLines, const QMap<QString, QString>& markers) {
  QStringList out = fileLines;
  const SectionRange old = FindSection(out, kMarkersHeader);
  // The old section is erased before "[END]" is searched for, so the insert position found below
  // is valid in the shortened list.
  if (old.found()) out.erase(out.begin() + old.header, out.begin() + old.end);
  if (markers.isEmpty()) return out;
  QStringList section{kMarkersHeader};
  for (auto it = markers.begin(); it != markers.end(); ++it)
    section << it.key() + u'=' + it.value();
  qsizetype at = out.size();
  // The last line that reads "[END]" (trimmed, any letter case) wins; with none, the section is
  // appended at the end.
  for (qsizetype i = 0; i < out.size(); ++i)
    if (out[i].trimmed().compare(QStringLiteral("[END]"), Qt::CaseInsensitive) == 0) at = i;
  for (qsizetype i = 0; i < section.size(); ++i) out.insert(at + i, section[i]);
  return out;
}

QMap<QString, QString> ReadModelMarkers(const QString& modelFile) {
  if (modelFile.isEmpty() || !QFileInfo(modelFile).isFile()) return {};
  try {
    return ModelMarkers(ReadTextFileLines(modelFile).lines);
  } catch (const std::exception&) {
    return {};
  }
}

void WriteModelMarkers(const QString& modelFile, const QMap<QString, QString>& markers) {
  const TextFileLines file = ReadTextFileLines(modelFile);
  WriteFileReplacing(modelFile, EncodeUtf8Lines(WithModelMarkers(file.lines, markers), true));
}

}  // namespace vx
