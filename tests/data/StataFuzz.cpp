// libFuzzer entry: any bytes either open as a Stata file, whose every cell then reads without a
// crash, or are refused with StataFileError.
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>

#include "data/StataObj2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const QString path = QDir::tempPath() + QStringLiteral("/vx-fuzz-stata.dta");
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  try {
    vx::TStataObj s;
    s.OpenStataFile(path);
    int cases = 0;
    for (s.First(); !s.StataEof && cases < 1000; s.Next(), ++cases)
      for (int i = 0; i < s.NbVar; ++i) {
        s.ReadVarAsString(i, true);
        s.ReadVarAsFloat(i);
      }
  } catch (const vx::StataFileError&) {
  }
  return 0;
}
