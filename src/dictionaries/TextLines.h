#pragma once
// Small text-file and section helpers of the model files: lines read as UTF-8
// (Windows-1252 when the bytes are not valid UTF-8) and written UTF-8 with CR LF.
#include <QString>
#include <QStringList>
#include <optional>

#include "services/TextFiles.h"

namespace vx {

struct TextFileLines {
  QStringList lines;
  bool hadBom = false;
  bool wasUtf8 = true;
};

// Splits at CR LF, LF or CR; a final line break adds no empty line.
inline QStringList SplitLines(const QString& text) { return SplitListLines(text); }
// Decodes bytes: UTF-8 (BOM dropped), or Windows-1252 when not valid UTF-8.
TextFileLines DecodeTextLines(const QByteArray& bytes);
// Reads a text file; throws std::runtime_error when it cannot be read.
TextFileLines ReadTextFileLines(const QString& path);
// Every line followed by CR LF, UTF-8, with or without BOM.
QByteArray EncodeUtf8Lines(const QStringList& lines, bool bom);
// Replaces the file through a temporary file in the same folder. Throws
// std::runtime_error with the reason on failure.
inline void WriteFileReplacing(const QString& path, const QByteArray& bytes) {
  WriteListFileReplacing(path, bytes);
}
// Writes lines to a UTF-8 text file (no BOM) in place. Throws on failure.
void SaveLinesUtf8(const QStringList& lines, const QString& path);

// A section of a model file: a header line in square brackets; its content runs
// to the first empty line or the first line that begins with "[".
struct SectionRange {
  int header = -1;  // -1: missing
  int begin = 0;    // first content line
  int end = 0;      // one past the last content line
  bool found() const { return header >= 0; }
};

// The first line at or after `from` equal to `header` (letter case ignored).
SectionRange FindSection(const QStringList& lines, const QString& header, int from = 0);
QStringList SectionLines(const QStringList& lines, const SectionRange& range);
QStringList SectionLines(const QStringList& lines, const QString& header);
// The rest of the first line (file order) that begins with `key` (letter case
// kept); nullopt when there is none.
std::optional<QString> SectionValue(const QStringList& section, const QString& key);
// True when a line equals `line` (letter case ignored).
bool SectionHasLine(const QStringList& section, const QString& line);

}  // namespace vx
