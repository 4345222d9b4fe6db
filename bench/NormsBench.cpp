// Applying a frequency list: 1,000,000 entries against 50,000 grid rows and
// 5,000 dictionary patterns (target under 5 s on one core). Lemmatization and
// exclusion are off, so the text engine is not needed.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "dictionaries/ActiveModel.h"
#include "run/RunState.h"
#include "services/F_StrLst.h"
#include "services/ProgramState.h"
#include "services/StringRoutines.h"
#include "services/TextUtilities.h"
#include "shell/FrequencyResults.h"
#include "shell/Norms.h"

using namespace vx;

namespace {

// Returns 3 to 10 random capital letters.
QString word(std::mt19937& rng) {
  static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  QString w;
  const int length = 3 + int(rng() % 8);
  for (int k = 0; k < length; ++k) w += letters[int(rng() % letters.size())];
  return w;
}

// The fixed seed produces the same file, grid and patterns on every run. The file has a BOM and
// signature header with a total of 100,000,000, then 1,000,000 CRLF lines, each a word, a tab and
// a count from 1 to 1000.
void BM_ApplyFrequencies(benchmark::State& state) {
  std::mt19937 rng(17);
  QTemporaryDir dir;
  const QString file = dir.path() + "/big.vfreq";
  {
    QByteArray bytes = "\xEF\xBB\xBFsignature\t\t\t\t\t\t\t\t\t100000000\r\n";
    for (int i = 0; i < 1000000; ++i)
      bytes += word(rng).toUtf8() + '\t' + QByteArray::number(1 + int(rng() % 1000)) + "\r\n";
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
  }
  FastStringList rows;
  for (int i = 0; i < 50000; ++i) {
    const int at = rows.Add(word(rng));
    rows.SetValue(at, 1, 1 + int(rng() % 100));
  }
  // The token total is set before the grid is filled, because fill reads the current run totals.
  runState().Counters.Tokens64 = 1000000;
  wordGridModel().fill(rows, CurrentRunTotals());
  PatternLookupLists& lookup = activeLookupLists();
  lookup.Clear();
  ActiveCategorizationModel& model = activeModel();
  model.clear();
  // There are 5,000 prefix patterns of three letters plus a star, spread over 50 categories by i %
  // 50. Equal prefixes can occur.
  for (int i = 0; i < 5000; ++i) {
    const QString pattern = word(rng).left(3) + u'*';
    lookup.Words << pattern;
    lookup.Patterns << pattern;
    model.ModelItemList.push_back({pattern, QStringLiteral("CATEGORY%1").arg(i % 50)});
  }
  // Reindex runs after the sort, so it sees the final order of Patterns.
  SortWordListByInitial(lookup.Patterns);
  lookup.Reindex();
  // ApplyFrequencies reads the list from this path.
  normState().frequencyFile = file;
  for (auto _ : state) ApplyFrequencies(false);
}
BENCHMARK(BM_ApplyFrequencies)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
