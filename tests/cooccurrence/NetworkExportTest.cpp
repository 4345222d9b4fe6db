// Network files: the statistics-page formats and the network dialog's GEXF and VNA,
// written in a comma-decimal locale and compared with the golden files in
// tests/fixtures/network; the GEXF is checked for declared attributes, unique ids and
// existing edge ends; network_readback.py (networkx) reads the goldens back when
// networkx is installed.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <pugixml.hpp>
#include <set>

#include "TestEnv.h"
#include "cooccurrence/CrossArray.h"
#include "cooccurrence/NetworkExport.h"
#include "cooccurrence/WorkFiles.h"
#include "services/Settings.h"

namespace vx {
namespace {

// Items A, B "q", "C, c", Déjà. Pairs (count, value): AB 3 0.5, AC 0 0.25, AD 2 0,
// BC 1 0.125, BD 4 0.75, CD 0 -0.1.
const QStringList kItems = {"A", "B \"q\"", "C, c", QString::fromUtf8("Déjà")};

// Builds one fixed four-item pair table, loads it into NetworkData and checks each network writer
// against golden files. writePairs lays down the names file and the binary table that SetUp loads,
// so every fixture test starts from the same data under a German default locale. Before any edges
// are written, tests set a slider position on data, which sets the edge threshold. A separate test
// covers the dialog settings stored in the project options file. Another has networkx parse the
// goldens, but only when python3 and networkx are present.
void writePairs(const QString& folder) {
  WriteUtf8LinesFile(folder + "/CROSSDAT.1", QStringList{"4"} + kItems);
  TCrossArray t(17);
  // Each pair is written in both orders, so the table is full and symmetric.
  auto set = [&](int i, int j, int count, float value) {
    t[PairIndex(i, j, 4)] = {count, value};
    t[PairIndex(j, i, 4)] = {count, value};
  };
  // Every diagonal cell gets count 5 and value 1.
  for (int i = 1; i <= 4; ++i) t[PairIndex(i, i, 4)] = {5, 1.0f};
  set(1, 2, 3, 0.5f);
  set(1, 3, 0, 0.25f);
  set(1, 4, 2, 0.0f);
  set(2, 3, 1, 0.125f);
  set(2, 4, 4, 0.75f);
  set(3, 4, 0, -0.1f);
  WriteCrossArray(folder + "/CROSSDAT.2", t);
}

QByteArray readAll(const QString& file) {
  QFile f(file);
  // An unreadable file yields an empty array rather than a failure.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class NetworkExport : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    folder = test::freshFolder("network");
    writePairs(folder);
    data.Load(folder);
  }
  // Restores the C locale so later tests are not affected by the German one.
  void TearDown() override { QLocale::setDefault(QLocale::c()); }
  // Compares with the golden file (set VX_WRITE_GOLDEN=1 to write it).
  void expectGolden(const QString& written, const QString& golden) {
    const QString path = test::fixture("network/" + golden);
    // QFile::copy does not replace an existing file, so an old golden must be deleted before it
    // can be rewritten.
    if (qEnvironmentVariableIsSet("VX_WRITE_GOLDEN")) QFile::copy(written, path);
    EXPECT_EQ(readAll(written), readAll(path)) << golden.toStdString();
  }
  QString folder;
  NetworkData data;
};

TEST_F(NetworkExport, StatisticsPageFormatsMatchGoldenFiles) {
  NetworkGrid grid;
  grid.labels = kItems;
  grid.decimals = 3;
  grid.value = [&](int i, int j) { return double(data.value(i, j)); };
  for (NetworkFileFormat f : {NetworkFileFormat::Dl, NetworkFileFormat::Net, NetworkFileFormat::Vna,
                              NetworkFileFormat::Ntf}) {
    // Each golden file is named after the extension of its format.
    const QString name = "similarity" + NetworkFileExtension(f);
    WriteNetworkFile(folder + "/" + name, f, grid, "project");
    expectGolden(folder + "/" + name, name);
  }
  // Another sheet shown: only the header lines.
  grid.pairs = false;
  const QByteArray dl = NetworkFileText(NetworkFileFormat::Dl, grid, "p");
  EXPECT_FALSE(dl.contains("data:\r\n1 "));
  EXPECT_TRUE(dl.endsWith("data:\r\n"));
  // Only the last suffix is replaced.
  EXPECT_EQ(WithExtension("/x/net.work.txt", ".dl"), "/x/net.work.dl");
  EXPECT_EQ(WithExtension("/x/net", ".ntf"), "/x/net.ntf");
  EXPECT_TRUE(NetworkFileFilter().contains("|NTF (.ntf)|*.ntf"));
}

TEST_F(NetworkExport, DialogRangeSliderAndCounts) {
  // Positive values 0.125 .. 0.75: r = 0.000625 gives 5 decimals, rounded to 4.
  EXPECT_EQ(data.EdgeDecimals, 5);
  EXPECT_DOUBLE_EQ(data.EdgeLow, 0.125);
  EXPECT_DOUBLE_EQ(data.EdgeHigh, 0.75);
  EXPECT_DOUBLE_EQ(data.EdgeStep, 0.0012);  // 0.00125 rounded to 4 places, half to even
  EXPECT_DOUBLE_EQ(data.PairCount, 6);
  // Position 0 puts the threshold at EdgeLow, and only values strictly above it count: 0.5, 0.25
  // and 0.75 give 3 of the 6 pairs.
  data.SetPosition(0);
  // Strictly greater than 0.125: AB, AC, BD.
  EXPECT_EQ(data.edges, 3);
  EXPECT_EQ(data.IsolatedCount, 0);
  EXPECT_EQ(data.MinimumText(), "Minimum value: 0.12500");
  EXPECT_EQ(data.EdgeText(), "3 edges (50.00%)");
  // The threshold is 0.125 + 400 x 0.0012 = 0.605; only BD's 0.75 passes, which leaves A and C
  // without an edge.
  data.SetPosition(400);  // 0.605: BD only
  EXPECT_EQ(data.edges, 1);
  EXPECT_EQ(data.EdgeText(), "1 edges (16.67%)  -  2 isolated nodes");
  EXPECT_TRUE(data.CanRun());
  data.EdgeStep = 0.002;
  // The threshold is 0.125 + 500 x 0.002 = 1.125, above every value, so the run is refused.
  data.SetPosition(500);  // 1.125: every item isolated
  EXPECT_FALSE(data.CanRun());
  // Clusters {1, 1, 2, 3} leave C and Déjà each alone in its cluster.
  EXPECT_EQ(SingleClusterItems(kItems, {1, 1, 2, 3}),
            QStringList({"C, c", QString::fromUtf8("Déjà")}));
}

TEST_F(NetworkExport, GexfAndVnaMatchGoldenFilesAndHoldTogether) {
  // The same three edges as at position 0 above.
  data.SetPosition(0);
  NetworkWriteInput in;
  in.frequency = in.similarity = true;
  // The included-items list in another order: attributes are found by name.
  in.itemInfo.insert(QString::fromUtf8("Déjà"), {4.5, 4, 0.25});
  in.itemInfo.insert("A", {10, 9, 1.123456});
  in.itemInfo.insert("B \"q\"", {2, 1, 0});
  in.itemInfo.insert("C, c", {3, 2, 0.5});
  in.itemCluster = {1, 1, 2, 2};
  in.clusterColor = [](int c) { return c == 1 ? QColor(255, 0, 0) : QColor(0, 128, 255); };
  in.removed = {QString::fromUtf8("Déjà")};
  WriteGexf(data, in, folder + "/keywords.gexf");
  expectGolden(folder + "/keywords.gexf", "keywords.gexf");
  WriteVna(data, in, folder + "/keywords.vna");
  expectGolden(folder + "/keywords.vna", "keywords.vna");

  // Case mode with a wide-string variable and a date.
  NetworkWriteInput cases;
  cases.caseMode = true;
  cases.similarity = true;
  cases.frequency = false;
  cases.variables = {{"NAME", "string"}, {"WHEN", "date"}};
  // Only A has values; every other label returns an empty list. The characters < and & must come
  // out escaped.
  cases.caseValues = [](const QString& label) {
    return label == "A" ? QStringList{"x < y & z", "2024-03-07"} : QStringList{};
  };
  cases.itemCluster = {1, 2, 2, 1};
  cases.clusterColor = [](int) { return QColor(1, 2, 3); };
  WriteGexf(data, cases, folder + "/cases.gexf");
  expectGolden(folder + "/cases.gexf", "cases.gexf");

  // Both files are checked for structure that a byte comparison against goldens would not explain.
  for (const QString& name : {QString("keywords.gexf"), QString("cases.gexf")}) {
    pugi::xml_document doc;
    const QByteArray bytes = readAll(folder + "/" + name);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    ASSERT_TRUE(doc.load_buffer(bytes.constData(), std::size_t(bytes.size())))
        << name.toStdString();
    pugi::xml_node graph = doc.child("gexf").child("graph");
    EXPECT_STREQ(doc.child("gexf").attribute("version").value(), "1.3");
    std::set<std::string> declared, ids;
    for (pugi::xml_node a : graph.child("attributes").children("attribute"))
      declared.insert(a.attribute("id").value());
    for (pugi::xml_node n : graph.child("nodes").children("node")) {
      // A false second member from insert means the id was already present.
      EXPECT_TRUE(ids.insert(n.attribute("id").value()).second) << "duplicate id";
      for (pugi::xml_node v : n.child("attvalues").children("attvalue"))
        EXPECT_TRUE(declared.count(v.attribute("for").value())) << v.attribute("for").value();
    }
    int edges = 0;
    for (pugi::xml_node e : graph.child("edges").children("edge")) {
      ++edges;
      EXPECT_TRUE(ids.count(e.attribute("source").value())) << name.toStdString();
      EXPECT_TRUE(ids.count(e.attribute("target").value())) << name.toStdString();
    }
    // Each file must hold at least one edge, or the end checks would pass without testing
    // anything.
    EXPECT_GT(edges, 0);
  }
  const QByteArray cs = readAll(folder + "/cases.gexf");
  EXPECT_TRUE(cs.contains("value=\"x &lt; y &amp; z\""));
  EXPECT_TRUE(cs.contains("value=\"2024-03-07\""));
}

TEST(NetworkFiles, DialogSettingsInTheProjectOptions) {
  const QString options = test::freshFolder("networkoptions") + "/project.ini";
  // OptionsFileName returns a reference, so this points the settings at the new file.
  OptionsFileName() = options;
  NetworkSettings s;
  s.read();
  // These are the defaults read from a file that has none of these keys yet.
  EXPECT_TRUE(s.removeIsolated);
  EXPECT_FALSE(s.visibleOnly);
  EXPECT_EQ(s.weight, 1);
  EXPECT_EQ(s.position, 0);
  s.removeIsolated = false;
  s.weight = 3;
  s.variables = "[AGE,SEX]";
  s.position = 250;
  s.write();
  NetworkSettings t;
  t.read();
  EXPECT_FALSE(t.removeIsolated);
  EXPECT_EQ(t.weight, 3);
  EXPECT_EQ(t.variables, "[AGE,SEX]");
  EXPECT_EQ(t.position, 250);
  // Cleared so other tests do not write into this folder's options file.
  OptionsFileName().clear();
  EXPECT_EQ(GexfTypeOfField(3, false), "integer");
  // When the second argument is true, the type is string whatever the field.
  EXPECT_EQ(GexfTypeOfField(3, true), "string");
  EXPECT_EQ(GexfTypeOfField(24, false), "string");  // wide strings are declared too
  EXPECT_EQ(GexfTypeOfField(9, false), "date");
}

TEST(NetworkFiles, GoldenFilesReadBackInNetworkx) {
  const QString python = QStandardPaths::findExecutable("python3");
  // The test is skipped rather than failed when python3 or networkx is missing.
  if (python.isEmpty()) GTEST_SKIP() << "python3 not installed";
  QProcess probe;
  probe.start(python, {"-c", "import networkx"});
  probe.waitForFinished();
  if (probe.exitCode() != 0) GTEST_SKIP() << "networkx not installed";
  QProcess p;
  p.start(python, {test::fixture("network/network_readback.py"), test::fixture("network")});
  // The script is given 60 seconds; it must exit with 0 and print "ok".
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(p.readAllStandardOutput().trimmed(), "ok");
}

}  // namespace
}  // namespace vx
