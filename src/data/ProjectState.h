#pragma once
// State of the open project that the project files depend on, and the list-file routines that
// follow the project's text encoding (legacy ".tpj" projects keep ANSI files).
//
// The project package operations set these; the variable list, value labels and options file
// read them. `DataFileName` being empty means that no project is open.
#include <QString>
#include <QStringList>

#include "services/TextUtilities.h"  // SaveListToFile, LoadListFromFile of the program

namespace vx {

struct ProjectState {
  QString ProjectFileName;     // the open package
  QString DataFileName;        // extracted case table (work folder + "HLDProj.dbf")
  bool LegacyProject = false;  // a ".tpj" package is open: ANSI texts, CHAR string fields
  QString StringFieldType = QStringLiteral("NVARCHAR");
  bool VariableListSaved = false;  // set by SaveVariableList
};

ProjectState& projectState();

// Whether a project (or a data file) is open.
bool ProjectIsOpen();

// Same path with another extension (ext with its dot, e.g. ".STR").
QString ChangeFileExt(const QString& path, const QString& ext);

// Writes the lines, each ended by CR LF, as ANSI when `ansi`, else as UTF-8 with a
// byte-order mark (the project files follow LegacyProject). The file is replaced through a
// temporary file; throws std::runtime_error naming the file when it cannot be written.
void WriteListFile(const QStringList& lines, const QString& path, bool ansi);
// The same without a byte-order mark (files read as INI files).
void WriteListFileNoBom(const QStringList& lines, const QString& path, bool ansi);

// Reads a text file into lines (CR LF, LF and CR end a line). A byte-order mark decides UTF-8;
// without one the text is ANSI while a legacy project is open, else UTF-8 when the bytes are
// valid UTF-8 and ANSI otherwise. A missing or unreadable file gives no lines and ok = false.
QStringList LoadListFromFile(const QString& path, bool* ok = nullptr);

// Decodes file bytes by the rule of LoadListFromFile.
QString DecodeListText(const QByteArray& bytes, bool legacy);

}  // namespace vx
