// libFuzzer entry for what opening a project package reads from outside: the archive is
// extracted (with its limits), the options file parsed, its stored filter compiled and the
// case table opened. Any bytes must end in a result or an error, never in a crash or a
// write outside the private folder.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

#include "platform/Dbf.h"
#include "platform/IniFile.h"
#include "platform/XbaseExpr.h"
#include "platform/Zip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir root;
  const QString package = root.path() + "/fuzz.tprj";
  const QString folder = root.path() + "/work";
  QDir(folder).removeRecursively();
  {
    QFile file(package);
    if (!file.open(QIODevice::WriteOnly)) return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  vx::zipLimits().maxMemberSize = qint64(64) << 20;
  const vx::ZipExtractResult extracted =
      vx::ExtractZip(package, folder, "*.*", vx::ZipOverwrite::Always, false);
  if (!extracted.ok) return 0;
  const vx::TIniFile options(folder + "/HLDProj.VPJ");
  const QString filter = options.ReadString("FILTER", "Expression", QString());
  try {
    vx::DbfTable table;
    table.open(folder + "/HLDProj.DBF", vx::DbfTable::Access::ReadOnly, false);
    if (!filter.isEmpty()) {
      vx::XbaseExpression e(filter, &table, {});
      for (std::uint32_t r = 1; r <= table.recordCount() && r <= 100; ++r)
        e.evaluate(vx::XbaseRow{&table, table.record(r), r});
    }
  } catch (const vx::DbfError&) {
  } catch (const vx::XbaseError&) {
  }
  return 0;
}
