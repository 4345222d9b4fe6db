#pragma once
// Names of the functions a shared library exports, read from its dynamic
// symbol table without loading it (so listing a library runs none of its code).
#include <QString>
#include <QStringList>

namespace vx {

// Exported, defined function names in table order, each once; empty for a
// file that is not a little-endian ELF shared object or cannot be read.
QStringList ListLibraryExports(const QString& fileName);

}  // namespace vx
