// libFuzzer entry: any text either compiles or raises the evaluator's own error, and a
// compiled expression evaluates on a record of a small table without a crash.
#include <QDir>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/Dbf.h"
#include "platform/XbaseExpr.h"
#include "platform/XbaseTable.h"

namespace {

const vx::DbfTable& table() {
  static std::unique_ptr<vx::DbfTable> t = [] {
    const QString path = QDir::tempPath() + "/vx-fuzz-xbase.dbf";
    vx::DbfTable::create(path, {{"NAME", vx::DbfKind::Char, 10, 0, true},
                                {"AGE", vx::DbfKind::Integer, 4, 0, true},
                                {"BORN", vx::DbfKind::Date, 8, 0, true}});
    {
      vx::XbaseTable writer;
      writer.tableName = path;
      writer.open();
      writer.append();
      writer.setString(0, QStringLiteral("Ann"));
      writer.setInteger(1, 30);
      writer.post();
    }
    auto opened = std::make_unique<vx::DbfTable>();
    opened->open(path, vx::DbfTable::Access::ReadOnly, false);
    return opened;
  }();
  return *t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const vx::DbfTable& t = table();
  try {
    vx::XbaseExpression e(text, &t, {});
    e.evaluate(vx::XbaseRow{&t, t.record(1), 1});
  } catch (const vx::XbaseError&) {
  }
  return 0;
}
