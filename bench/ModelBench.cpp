// Categorization models at size. Publishing: the model description of 100,000
// words and 1,000 rules with 500,000 included items of the last run, then the
// encrypted archive. Merging: a 100,000-line dictionary into a 100,000-item
// tree, half the lines new. Importing a dictionary table of 100,000 rows (two category
// levels, item, weight) into dictionary lines. Targets: under 3 s, 5 s and 5 s.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "dictionaries/ActiveModel.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/DictTables.h"
#include "dictionaries/ModelArchive.h"
#include "dictionaries/ModelFiles.h"

namespace vx {
namespace {

constexpr int kCategories = 1000;
constexpr int kWordsPerCategory = 100;

QString word(int category, int n) { return QStringLiteral("W%1X%2").arg(category).arg(n); }

// Categories of 100 words each, every category with one rule over two of its words.
QStringList modelLines(int wordOffset) {
  const QString nb(QChar(0x00A0));
  QStringList lines;
  lines.reserve(kCategories * (kWordsPerCategory + 2));
  for (int c = 0; c < kCategories; ++c) {
    lines << QStringLiteral("CATEGORY%1").arg(c);
    for (int n = 0; n < kWordsPerCategory; ++n)
      lines << QStringLiteral("\t%1 (1)").arg(word(c, n + wordOffset));
    lines << QStringLiteral("\t@RULE%1 [%2%3NEAR%3%4%3/A%3/D5] (1)")
                 .arg(c)
                 .arg(word(c, wordOffset), nb, word(c, wordOffset + 1));
  }
  return lines;
}

void BM_PublishModel(benchmark::State& state) {
  TextProcessingSettings settings;
  settings.CategorizationActive = true;
  TCategorizationModel model{settings};
  model.tree.fromTabLines(modelLines(0));
  ActiveCategorizationModel active;
  BuildActiveCategorizationModel(model, active);
  std::vector<std::pair<QString, int>> included;
  included.reserve(500000);
  for (int i = 0; i < 500000; ++i)
    included.emplace_back(QStringLiteral("ITEM%1").arg(i), 1 + i % 97);
  QTemporaryDir folder;
  for (auto _ : state) {
    CategorizationInfoInput in;
    in.settingsSignature = QStringLiteral("SIGNATURE");
    in.settingsDescription = QStringLiteral("DESCRIPTION");
    in.categorizationActive = true;
    in.model = &model;
    in.active = &active;
    in.lastCaseCount = 100000;
    in.processedTokens = 5e7;
    in.includedItems = included;
    const CategorizationInfo info = GetCategorizationInfo(in);
    ZipStringList(info.lines, folder.filePath(QStringLiteral("bench.vcat")), QString(),
                  QStringLiteral("1.0"), folder.path() + u'/', QByteArrayLiteral("bench-password"));
    state.counters["lines"] = double(info.lines.size());
  }
}
BENCHMARK(BM_PublishModel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MergeDictionary(benchmark::State& state) {
  const QStringList start = modelLines(0);
  // The same categories, words shifted by half a category: half of them new.
  const QStringList merged = modelLines(kWordsPerCategory / 2);
  for (auto _ : state) {
    state.PauseTiming();
    CategoryTree tree;
    tree.fromTabLines(start);
    state.ResumeTiming();
    const MergeReport report = MergeDictionaryLines(tree, merged, std::nullopt, false);
    state.counters["items added"] = double(report.items);
    state.counters["duplicates"] = double(report.duplicates);
  }
}
BENCHMARK(BM_MergeDictionary)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportDictionaryTable(benchmark::State& state) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("table.csv"));
  {
    QStringList lines{QStringLiteral("CATEGORY,SUBCATEGORY 2,ITEM,WEIGHT")};
    for (int i = 0; i < 100000; ++i)
      lines
          << QStringLiteral("C%1,S%2,word %3,%4").arg(i / 1000).arg(i / 100).arg(i).arg(1 + i % 3);
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(lines.join(u'\n').toUtf8());
  }
  ImportColumns columns;
  columns.column[RoleCategory] = 0;
  columns.column[RoleSub2] = 1;
  columns.column[RoleItem] = 2;
  columns.column[RoleWeight] = 3;
  for (auto _ : state) {
    const QStringList lines =
        BuildImportLines(ReadDictionaryTable(file), columns, true, false, QLocale::c());
    state.counters["lines"] = double(lines.size());
  }
}
BENCHMARK(BM_ImportDictionaryTable)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
