// Geocoding and maps. Targets: keys and storing for 1,000,000 cases with 5,000 places in under
// 5 s (a service answering at once); the map files of 100,000 placemarks written in under 1 s.
#include <benchmark/benchmark.h>

#include <QFile>

#include "BenchSupport.h"
#include "charts/Geocoding.h"
#include "charts/MapFiles.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/XbaseTable.h"

namespace vx {
namespace {

// Answers every item with coordinates at once.
class InstantService : public GeocodingClient {
 public:
  // Items arrive separated by QChar(29). Each gets the same fixed pair joined by QChar(30), and
  // the answers are joined by QChar(29) again, so a list of two items yields two answers.
  Answer execute(const QString&, const QString&, const QString& list) override {
    const qsizetype n = list.count(QChar(29)) + 1;
    QString out;
    out.reserve(n * 12);
    for (qsizetype i = 0; i < n; ++i) {
      if (i) out += QChar(29);
      out += QStringLiteral("2.35") + QChar(30) + QStringLiteral("48.85");
    }
    return {true, out, {}};
  }
};

void BM_GeocodeAndStore(benchmark::State& state) {
  const int cases = bench::caseCount(1000000);
  const QString path = bench::folder("vx_bench_geo") + "/HLDProj.dbf";
  TDM& dm = DM();
  dm.Table1.close();
  dm.DataBackend = 1;
  ClearFieldList();
  // The fields are declared before CreateDataTable builds the table. LATITUDE and LONGITUDE are
  // left empty by the rows appended below.
  PendingFieldList() =
      "R3C_N0,C,12;ZIP,NVARCHAR,10,0,NULL;COUNTRY,NVARCHAR,10,0,NULL;"
      "LATITUDE,B,10,6,NULL;LONGITUDE,B,10,6,NULL;";
  XbaseTable scratch;
  CreateDataTable(scratch, path, false);
  {
    XbaseTable t;
    t.tableName = path;
    t.open();
    for (int i = 0; i < cases; ++i) {
      t.append();
      t.setString(0, QString::number(i + 1));
      // ZIP takes 5,000 values, 10000 to 14999, in turn, so at the default size each place recurs
      // 200 times.
      t.setString(1, QString::number(10000 + i % 5000));
      t.setString(2, QStringLiteral("France"));
      t.post();
    }
    t.close();
  }
  dm.OpenDataFile(path);
  projectState().DataFileName = path;
  ReloadVariableListFromDM();
  GeocodingForm form;
  form.kind = 0;
  form.var[0] = "ZIP";
  form.var[1] = "COUNTRY";
  form.doNotOverwrite = true;  // both variables exist: no question
  // The service and summary are made anew for each pass, and the found counter comes from that
  // pass's summary.
  for (auto _ : state) {
    InstantService service;
    GeocodingSummary summary;
    RunGeocoding(form, service, summary);
    state.counters["found"] = summary.found;
  }
  dm.Table1.close();
}
BENCHMARK(BM_GeocodeAndStore)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MapFiles(benchmark::State& state) {
  HitTable hits;
  hits.headings = {"Case #", "Text segment", "Matching", "Case", "REGION"};
  // There are two rows per case, 50,000 cases in all. Odd rows match both topics, and even rows
  // match only "paris".
  for (int i = 0; i < 100000; ++i)
    hits.rows << QStringList{QString::number(i / 2 + 1),
                             QStringLiteral("A sentence about the place number %1").arg(i),
                             i % 2 ? QStringLiteral("paris; lyon") : QStringLiteral("paris"),
                             QStringLiteral("document %1").arg(i / 2 + 1), QStringLiteral("IDF")};
  MapDescription d;
  d.topics = {"paris", "lyon"};
  d.coordinateKind = "Latitude & longitude";
  d.hitHeadings = hits.headings;
  d.markers = GenerateMarkers(2, MarkerOptions());
  const QString folder = bench::folder("vx_bench_geo");
  for (auto _ : state) {
    // Opening with WriteOnly truncates both files, so each pass writes them from empty.
    QFile ini(folder + "/GISTemp.ini"), tab(folder + "/GISTemp.tab");
    ini.open(QIODevice::WriteOnly);
    ini.write(BuildMapDescription(d));
    tab.open(QIODevice::WriteOnly);
    tab.write(BuildMapTable(hits, d.topics, true));
  }
}
BENCHMARK(BM_MapFiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
