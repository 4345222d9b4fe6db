/*
 * Lists the function names a shared library exports by reading its ELF section headers and dynamic
 * symbol table from an in-memory copy of the file. ListLibraryExports checks the identification
 * bytes and picks the 32- or 64-bit structures. listExports then walks every SHT_DYNSYM section
 * together with its linked string table, and every read is bounded by the file size.
 */
#include "LibraryExports.h"

#include <elf.h>

#include <QFile>
#include <QSet>
#include <cstring>

namespace vx {

namespace {

// Copies a value from offset only when all sizeof(T) bytes lie inside data; an offset past the end
// returns false. Fields are copied as they are, with no byte swapping.
template <typename T>
bool readAt(const QByteArray& data, quint64 offset, T& value) {
  if (offset > static_cast<quint64>(data.size()) || sizeof(T) > data.size() - offset) return false;
  std::memcpy(&value, data.constData() + offset, sizeof(T));
  return true;
}

template <typename Ehdr, typename Shdr, typename Sym>
QStringList listExports(const QByteArray& data) {
  QStringList names;
  Ehdr header{};
  // A header whose section entry size differs from the struct size yields no names.
  if (!readAt(data, 0, header) || header.e_shentsize != sizeof(Shdr)) return names;
  const auto section = [&](quint64 index, Shdr& out) {
    // Section indices at or above e_shnum, or headers lying beyond the data, count as missing.
    return index < header.e_shnum && readAt(data, header.e_shoff + index * sizeof(Shdr), out);
  };
  QSet<QString> seen;
  for (quint64 i = 0; i < header.e_shnum; ++i) {
    Shdr symbols{};
    if (!section(i, symbols) || symbols.sh_type != SHT_DYNSYM || symbols.sh_entsize != sizeof(Sym))
      continue;
    Shdr strings{};
    if (!section(symbols.sh_link, strings)) continue;
    const quint64 count = symbols.sh_size / sizeof(Sym);
    // Entry 0 is skipped: it is the null symbol that starts every ELF symbol table.
    for (quint64 k = 1; k < count; ++k) {
      Sym symbol{};
      if (!readAt(data, symbols.sh_offset + k * sizeof(Sym), symbol)) break;
      const unsigned type = symbol.st_info & 0xF;
      const unsigned binding = symbol.st_info >> 4;
      const unsigned visibility = symbol.st_other & 0x3;
      // Only defined functions, plain or GNU indirect, with global or weak binding and default or
      // protected visibility are kept.
      if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF ||
          (binding != STB_GLOBAL && binding != STB_WEAK) ||
          (visibility != STV_DEFAULT && visibility != STV_PROTECTED))
        continue;
      if (symbol.st_name >= strings.sh_size) continue;
      const quint64 start = strings.sh_offset + symbol.st_name;
      if (start >= static_cast<quint64>(data.size())) continue;
      // The name must end with a NUL before the end of both its string table and the file;
      // otherwise it is skipped.
      const quint64 limit = qMin<quint64>(strings.sh_offset + strings.sh_size, data.size());
      const char* begin = data.constData() + start;
      const void* nul = std::memchr(begin, 0, limit - start);
      if (!nul) continue;
      const QString name = QString::fromLatin1(begin, static_cast<const char*>(nul) - begin);
      // A name found in several tables is kept once, at its first position.
      if (!name.isEmpty() && !seen.contains(name)) {
        seen.insert(name);
        names << name;
      }
    }
  }
  return names;
}

}  // namespace

QStringList ListLibraryExports(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  if (data.size() < EI_NIDENT || std::memcmp(data.constData(), ELFMAG, SELFMAG) != 0 ||
      data[EI_DATA] != ELFDATA2LSB)
    return {};
  if (data[EI_CLASS] == ELFCLASS64) return listExports<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(data);
  if (data[EI_CLASS] == ELFCLASS32) return listExports<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(data);
  return {};
}

}  // namespace vx
