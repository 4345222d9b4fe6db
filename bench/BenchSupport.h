// What the benchmarks that build tables share: the number of cases
// (VX_BENCH_CASES), their folder (VX_BENCH_DIR) and the peak resident size.
#pragma once

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdlib>

namespace vx::bench {

inline int caseCount(int fallback) {
  const char* v = std::getenv("VX_BENCH_CASES");
  return v ? std::atoi(v) : fallback;
}

// VX_BENCH_DIR, else `name` in the temp folder; made when missing.
inline QString folder(const QString& name) {
  const char* v = std::getenv("VX_BENCH_DIR");
  const QString dir = v ? QString::fromLocal8Bit(v) : QDir::tempPath() + "/" + name;
  QDir().mkpath(dir);
  return dir;
}

// A file named relative to the executables' folder (every benchmark is written there):
// absolute paths in the build flags would keep another checkout from the compiler cache.
inline QString besideExecutable(const char* relative) {
  return QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath() + "/" +
         QString::fromUtf8(relative);
}

inline double maxRssMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

}  // namespace vx::bench
