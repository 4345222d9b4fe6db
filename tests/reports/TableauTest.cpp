// The delimited text reader's column types and encoding facts, the Tableau data-source writer
// (".tds" and ".tdsx") and the Tableau / Power BI export table over a fake engine.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>

#include "platform/Zip.h"
#include "reports/Tableau.h"
#include "reports/TableauExport.h"
#include "reports/TextStream.h"

namespace vx {
namespace {

// Tests the delimited-text analyser, the Tableau data-source writer, the export table builder and
// the Power BI source writer. Helpers write bytes to a temporary file and analyse it with a cancel
// flag that is never set. The analysis string separates columns with character 29 and a column's
// fields with character 30; types() keeps the first field of each column. parseTds() reads back
// the columns, text connection and relation attributes of a .tds document. Packaged .tdsx files
// are read through the zip helpers, and the export tests use a fake engine whose frequencies are
// keyed by record.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

// The temporary directory lives only for this call, so the file exists just while the analysis
// runs and the result is returned by value.
TextStreamResult analyse(const QByteArray& bytes, TextStreamSettings s = {}) {
  QTemporaryDir dir;
  const std::atomic<bool> cancel{false};
  return AnalyseDelimitedFile(writeFile(dir, QStringLiteral("d.txt"), bytes), s, cancel);
}

// Type codes of the columns, e.g. "I,S".
QString types(const TextStreamResult& r) {
  QStringList out;
  for (const QString& column : r.AnalysisResult.split(QChar(29)))
    out << column.split(QChar(30)).value(0);
  return out.join(u',');
}

TEST(TextStreamTest, ColumnTypes) {
  struct Case {
    const char* data;
    const char* expected;
  } cases[] = {
      {"a\tb\n\tx\n\tx\n7\tx\n", "I,S"},     // first values empty, then a number
      {"a\n\n", ""},                         // header only
      {"a\tb\n\t1\n", "U,I"},                // never a value
      {"a\n123\n4567\n12345678901\n", "S"},  // 11 bytes turn I into S
      {"a\n12345678901\n5\n", "I"},          // the first value decides
      {"a\n12345678901\n5\n12345678901\n", "S"},
      {"a\n1\n2.5\n", "F"},
      {"a\n1\n2.5\nx\n", "S"},
      {"a\n-\n", "I"},
      {"a\n 1\n", "S"},
      {"a\n1,234.5\n", "F"},
      {"a\n1.2.3\n", "S"},
      {"a\n5-\n", "S"},
      {"a\n2024-03-01\n2024-12-31\n", "D"},
      {"a\n2024-03-01 10:20:30\n", "DT"},
      {"a\n10:20:30\n", "T"},
      {"a\n2024-03-01\n7\n", "S"},
  };
  // The streamed data is printed on failure to show which case broke.
  for (const Case& c : cases)
    EXPECT_EQ(types(analyse(c.data)), QString::fromLatin1(c.expected)) << c.data;
}

TEST(TextStreamTest, QuotesRecordsAndResultLayout) {
  // "a""b" reads as a"b and the quoted "p<tab>q" keeps its tab, so both columns are S with width
  // 3; the layout per column is type, width, name, each closed by character 30, with character 29
  // between columns.
  TextStreamResult r = analyse("x\ty\n\"a\"\"b\"\t\"p\tq\"\n");
  EXPECT_EQ(r.AnalysisResult, QStringLiteral("S\x1e"
                                             "3\x1ex\x1e\x1dS\x1e"
                                             "3\x1ey\x1e"));
  EXPECT_EQ(r.NumberOfRecords, 1u);

  // LF: the empty line after a line is absorbed; CR LF: it is an empty record.
  EXPECT_EQ(analyse("h\na\n\nb\n").NumberOfRecords, 2u);
  // With CR LF the blank line counts as a record: a, the empty line and b make 3.
  EXPECT_EQ(analyse("h\r\na\r\n\r\nb\r\n").NumberOfRecords, 3u);
  EXPECT_EQ(analyse("h\r\na\r\nb").NumberOfRecords, 2u);  // last record without an end

  TextStreamSettings s;
  s.ContainsDescription = true;
  s.DescriptionRowStartsAt = 2;
  s.DataRowStartsAt = 3;
  r = analyse("Name\tNew York\nthe name\tcity\nx\t5\n", s);
  EXPECT_EQ(r.AnalysisResult, QStringLiteral("S\x1e"
                                             "1\x1eName\x1ethe name\x1dI\x1e"
                                             "1\x1eNew York\x1e"
                                             "city"));
  // Without data rows the header columns are listed without type and width.
  r = analyse("a\tb\n");
  EXPECT_EQ(r.AnalysisResult, QStringLiteral("\x1e\x1e"
                                             "a\x1e\x1d\x1e\x1e"
                                             "b\x1e"));
}

TEST(TextStreamTest, EncodingFacts) {
  struct Case {
    QByteArray data;
    bool bom, ascii, utf8;
  } cases[] = {
      {"\xEF\xBB\xBFh\n1\n", true, false, true},  // a BOM makes even ASCII UTF-8
      {"h\n1\n", false, true, false},
      {"h\n\xC3\xA9t\xC3\xA9\n", false, false, true},
      {"h\n\xE9"
       "a\n",
       false, false, false},             // Latin-1: neither UTF-8 nor ASCII
      {"h\n\xC3", false, false, false},  // a sequence left open at the end
  };
  for (const Case& c : cases) {
    const TextStreamResult r = analyse(c.data);
    EXPECT_EQ(r.HasBOM, c.bom) << c.data.toHex().constData();
    EXPECT_EQ(r.IsASCII, c.ascii) << c.data.toHex().constData();
    EXPECT_EQ(r.IsUTF8, c.utf8) << c.data.toHex().constData();
  }
  // Header names follow the file's encoding.
  EXPECT_EQ(analyse("\xC3\xA9t\xC3\xA9\n1\n").AnalysisResult.split(QChar(30)).value(2),
            QStringLiteral("été"));
  EXPECT_EQ(analyse("\xE9t\xE9\n1\n").AnalysisResult.split(QChar(30)).value(2),
            QStringLiteral("été"));
}

TEST(TextStreamTest, ErrorsAndBufferSize) {
  // A single 2 MiB record is over the limit: the run reports the error, leaves no result and still
  // counts as finished.
  const TextStreamResult big = analyse("h\n" + QByteArray(2 << 20, 'x') + "\n");
  EXPECT_EQ(big.Error, QStringLiteral("Record size exceeds maximum allowed."));
  EXPECT_TRUE(big.AnalysisResult.isEmpty());
  EXPECT_TRUE(big.finished);
  EXPECT_TRUE(analyse("").Error.endsWith(QStringLiteral(" is empty.")));

  // Small buffers: state carries over between buffers.
  TextStreamSettings s;
  // A 3-byte buffer splits the BOM, the doubled quote and the CR LF pairs across reads, yet the
  // result matches a whole-file read: S for a"b and c, F for 12 and 3.5, two records.
  s.BufferSize = 3;
  const TextStreamResult r = analyse("\xEF\xBB\xBFx\ty\n\"a\"\"b\"\t12\r\n\"c\"\t3.5\r\n", s);
  EXPECT_EQ(types(r), QStringLiteral("S,F"));
  EXPECT_EQ(r.NumberOfRecords, 2u);
  EXPECT_TRUE(r.HasBOM);

  // 100 gives 128, 300 gives 256 and 1 GiB gives 4 MiB; with 1000000 as the second argument half
  // is 500000, cut to 122 blocks of 4096 = 499712.
  EXPECT_EQ(TextStreamBufferSize(100, 0, 4096), 128);
  EXPECT_EQ(TextStreamBufferSize(300, 0, 4096), 256);
  EXPECT_EQ(TextStreamBufferSize(qint64(1) << 30, 0, 4096), qint64(4) << 20);
  EXPECT_EQ(TextStreamBufferSize(qint64(1) << 30, 1000000, 4096), 499712);  // half, whole blocks

  TtwTextStream stream;
  // Without a file name the stream reports the error instead of reading.
  stream.Analyse(true);
  EXPECT_EQ(stream.Error(), QStringLiteral("File name not specified."));
  stream.FileName = QStringLiteral("/nonexistent/x.txt");
  stream.Analyse(true);
  EXPECT_EQ(stream.Error(), QStringLiteral("File /nonexistent/x.txt not found."));
}

TEST(TextStreamTest, WorkerDeliversEventsAndCancels) {
  QTemporaryDir dir;
  QByteArray data = "a\tb\n";
  // 200000 rows make a file large enough to raise several progress events.
  for (int k = 0; k < 200000; ++k) data += "12\tword\n";
  const QString file = writeFile(dir, QStringLiteral("big.tab"), data);

  TtwTextStream stream;
  stream.FileName = file;
  int finishedCalls = 0;
  // Starting true means the later false check proves the finished event set it.
  bool cancelledSeen = true;
  std::vector<qint64> positions;
  stream.OnAnalyseProgressUpdate = [&](qint64, qint64 position) { positions.push_back(position); };
  stream.OnAnalyseFinished = [&](quint32, bool cancelled) {
    ++finishedCalls;
    cancelledSeen = cancelled;
  };
  stream.Analyse(true, 1);
  EXPECT_EQ(finishedCalls, 1);
  EXPECT_FALSE(cancelledSeen);
  ASSERT_FALSE(positions.empty());
  // The last progress position equals the file size, so progress reaches the end of the data.
  EXPECT_EQ(positions.back(), data.size());
  EXPECT_EQ(stream.NumberOfRecords(), 200000u);
  EXPECT_EQ(stream.AnalysisResult().left(1), QStringLiteral("I"));

  // A cancel from the progress event ends the run without a result.
  stream.settings.ProgressUpdateInterval = 0;
  stream.DLLCall = true;
  stream.OnAnalyseProgressUpdate = [&](qint64, qint64 position) {
    // Cancel is called from inside the progress callback, on the first event past position 0.
    if (position > 0) stream.Cancel();
  };
  stream.Analyse(true, 1);
  EXPECT_TRUE(stream.WasCancelled());
  EXPECT_TRUE(cancelledSeen);
  EXPECT_TRUE(stream.AnalysisResult().isEmpty());
}

struct TdsColumn {
  QString name, datatype, ordinal;
};
struct Tds {
  QString characterSet, separator, directory, filename, table;
  std::vector<TdsColumn> columns;
};
// Walks every start element: columns gives character set and separator, each column adds name,
// type and ordinal, only a textscan connection gives directory and file name, and relation gives
// the table.
Tds parseTds(const QByteArray& xml) {
  Tds t;
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    if (r.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = r.attributes();
    if (r.name() == QLatin1String("columns")) {
      t.characterSet = a.value(QLatin1String("character-set")).toString();
      t.separator = a.value(QLatin1String("separator")).toString();
    } else if (r.name() == QLatin1String("column")) {
      t.columns.push_back({a.value(QLatin1String("name")).toString(),
                           a.value(QLatin1String("datatype")).toString(),
                           a.value(QLatin1String("ordinal")).toString()});
    } else if (r.name() == QLatin1String("connection") &&
               a.value(QLatin1String("class")) == QLatin1String("textscan")) {
      t.directory = a.value(QLatin1String("directory")).toString();
      t.filename = a.value(QLatin1String("filename")).toString();
    } else if (r.name() == QLatin1String("relation")) {
      t.table = a.value(QLatin1String("table")).toString();
    }
  }
  // A parse error would leave fields empty, so it is reported here instead of surfacing as odd
  // mismatches.
  EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
  return t;
}

TEST(TableauWriterTest, ConnectionFileBesideTheData) {
  QTemporaryDir dir;
  const QString data = writeFile(dir, QStringLiteral("src.tab"),
                                 "Age\tage\t\tNew York\tWhen\tAt\n"
                                 "1.5\t3\tx\tz\t2024-01-02 10:00:00\t10:00:00\n");
  QDir(dir.path()).mkdir(QStringLiteral("out"));
  const QString tds = dir.filePath(QStringLiteral("out/result.tds"));
  TtwTableau writer;
  // A data file outside the .tds folder is copied next to it, which is why the connection's
  // directory is empty below.
  ASSERT_TRUE(writer.CreateDataConnectionFromFile(data, tds, QStringLiteral("10.1")))
      << writer.ErrorMessage().toStdString();
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out/src.tab"))));
  QFile f(tds);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray xml = f.readAll();
  EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  // The tab separator must appear as a character reference in the raw XML; the parsed value below
  // is the plain tab.
  EXPECT_TRUE(xml.contains("separator=\"&#9;\"")) << xml.constData();
  EXPECT_TRUE(xml.contains("xmlns:user=\"http://www.tableausoftware.com/xml/user\""));
  const Tds t = parseTds(xml);
  EXPECT_EQ(t.characterSet, QStringLiteral("UTF-8"));
  EXPECT_EQ(t.separator, QStringLiteral("\t"));
  EXPECT_EQ(t.directory, QString());
  EXPECT_EQ(t.filename, QStringLiteral("src.tab"));
  // The table name turns the dot of src.tab into #.
  EXPECT_EQ(t.table, QStringLiteral("[src#tab]"));
  // "age" repeats "Age" apart from case and becomes age2, the empty header becomes Field1; 1.5 is
  // real, 3 integer, the date-time column date and the time column string.
  const std::vector<std::array<const char*, 2>> expected{
      {"Age", "real"},        {"age2", "integer"}, {"Field1", "string"},
      {"New York", "string"}, {"When", "date"},    {"At", "string"}};
  ASSERT_EQ(t.columns.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(t.columns[k].name, QString::fromUtf8(expected[k][0]));
    EXPECT_EQ(t.columns[k].datatype, QString::fromUtf8(expected[k][1]));
    EXPECT_EQ(t.columns[k].ordinal, QString::number(k));
  }

  // A second call declares only its own file's columns.
  const QString other = writeFile(dir, QStringLiteral("other.tab"), "Z\n1\n");
  // Reusing the writer must not keep the first file's six fields.
  ASSERT_TRUE(writer.CreateDataConnectionFromFile(other, tds, QStringLiteral("10.1")));
  ASSERT_EQ(writer.Fields().size(), 1u);
  // The file is reopened to read what the second call wrote.
  f.close();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(parseTds(f.readAll()).columns.size(), 1u);
}

TEST(TableauWriterTest, PackagedFromGridAndFailures) {
  QTemporaryDir dir;
  // The extension in capitals is still taken as a package; the members use the base name result.
  const QString tdsx = dir.filePath(QStringLiteral("result.TDSX"));
  TtwTableau writer;
  // One value holds a tab and one a non-ASCII letter, to check quoting and encoding in the
  // packaged data.
  const std::vector<QStringList> grid{{"Name", "Score"}, {"a\tb", "1"}, {"é", "2.5"}};
  ASSERT_TRUE(writer.CreateDataConnectionFromGrid(grid, tdsx, QStringLiteral("10.1")))
      << writer.ErrorMessage().toStdString();
  EXPECT_EQ(ZipMemberNames(tdsx),
            (QStringList{QStringLiteral("result.tds"), QStringLiteral("Data/result.tab")}));
  const Tds t = parseTds(ReadZipMember(tdsx, QStringLiteral("result.tds")).data);
  EXPECT_EQ(t.directory, QStringLiteral("Data"));
  ASSERT_EQ(t.columns.size(), 2u);
  EXPECT_EQ(t.columns[1].datatype, QStringLiteral("real"));
  // The value with a tab is quoted, é is written as UTF-8 and rows end with CR LF.
  EXPECT_EQ(ReadZipMember(tdsx, QStringLiteral("result.tab")).data,
            QByteArray("Name\tScore\r\n\"a\tb\"\t1\r\n\xC3\xA9\t2.5\r\n"));
  // Only the package is left in the folder; no loose .tds or .tab remains.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("result.TDSX")});

  EXPECT_FALSE(writer.CreateDataConnectionFromFile(dir.filePath(QStringLiteral("none.tab")), tdsx,
                                                   QStringLiteral("10.1")));
  EXPECT_EQ(writer.ErrorMessage(), QStringLiteral("Data file does not exist."));
  EXPECT_FALSE(writer.CreateDataConnectionFromGrid(grid, QString(), QStringLiteral("10.1")));
  EXPECT_EQ(writer.ErrorMessage(), QStringLiteral("Invalid Tableau Filename."));
  const QString empty = writeFile(dir, QStringLiteral("empty.tab"), "");
  EXPECT_FALSE(writer.CreateDataConnectionFromFile(empty, tdsx, QStringLiteral("10.1")));
  EXPECT_EQ(writer.ErrorMessage(), QStringLiteral("Could not analyze data file."));

  // A cancel from the progress handler returns false without a message.
  writer.OnProgress = [](int, TtwProgressStatus, bool& cancel) { cancel = true; };
  EXPECT_FALSE(writer.CreateDataConnectionFromGrid(grid, tdsx, QStringLiteral("10.1")));
  EXPECT_TRUE(writer.ErrorMessage().isEmpty());
}

class TableauFakeEngine : public EngineQueries {
 public:
  std::map<int, std::vector<double>> frequencies;  // by record
  std::vector<double> CategoryFrequency(const QStringList& items, int record) override {
    auto it = frequencies.find(record);
    return it == frequencies.end() ? std::vector<double>(std::size_t(items.size()), 0.0)
                                   : it->second;
  }
};

TEST(TableauExportTest, TableByKind) {
  AnalysisRun run;
  run.items = {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 1}, {QStringLiteral("C"), 1}};
  // Case 1 is record 10 with 100 words and case 2 is record 11 with 200 words, so rows follow case
  // number, not list order.
  run.cases = {{11, 2, 200}, {10, 1, 100}};  // listed out of case order
  run.caseCount = 2;
  TableauFakeEngine engine;
  engine.frequencies[10] = {2, 5, 2};
  engine.frequencies[11] = {2, 0, 0};
  TableauExportOptions o;
  o.variables = QStringList{QStringLiteral("CITY")};
  const CaseVariableText city = [](const RunCase& c, const QString& v) {
    return v + QString::number(c.caseNo);
  };
  struct Case {
    TableauDataKind kind;
    QStringList first, second;
  } cases[] = {
      {TableauDataKind::KeywordFrequency, {"CITY1", "2", "5", "2"}, {"CITY2", "2", "0", "0"}},
      {TableauDataKind::CaseOccurrence, {"CITY1", "1", "1", "1"}, {"CITY2", "1", "0", "0"}},
      // 2 of 100 words is 2 percent, 2 of 200 is 1.
      {TableauDataKind::PercentOfWords, {"CITY1", "2", "5", "2"}, {"CITY2", "1", "0", "0"}},
      // A in both cases: log10(2/2) = 0; C in one: 2 x log10(2) = 0.6020599913279624.
      {TableauDataKind::TfIdf,
       {"CITY1", "0", "1.505149978319906", "0.6020599913279624"},
       {"CITY2", "0", "0", "0"}},
  };
  for (const Case& c : cases) {
    o.kind = c.kind;
    const auto table = TableauExportTable(run, o, engine, city);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0], (QStringList{"CITY", "A", "B", "C"}));
    EXPECT_EQ(table[1], c.first);
    EXPECT_EQ(table[2], c.second);
  }
  o.kind = TableauDataKind::CaseOccurrence;
  // The multinomial form replaces one column per item with numbered code columns.
  o.multinomial = true;
  const auto table = TableauExportTable(run, o, engine, city);
  EXPECT_EQ(table[0], (QStringList{"CITY", "CODES1", "CODES2", "CODES3"}));
  // Case 1 lists B (5), A (2), C (2), in descending count as these values show; case 2 has only A,
  // and its remaining cells are empty.
  EXPECT_EQ(table[1], (QStringList{"CITY1", "B", "A", "C"}));
  EXPECT_EQ(table[2], (QStringList{"CITY2", "A", "", ""}));
  // Multinomial form only with case occurrence.
  o.kind = TableauDataKind::KeywordFrequency;
  // Called without the variable text callback; with keyword frequency the multinomial flag is
  // ignored and the item columns return.
  EXPECT_EQ(TableauExportTable(run, o, engine)[0], (QStringList{"CITY", "A", "B", "C"}));
}

TEST(TableauExportTest, PowerBiSource) {
  QTemporaryDir dir;
  // The folder name holds a backslash, a space, quotes and é, so the path written into the JSON
  // must be escaped.
  const QString folder = dir.filePath(QStringLiteral("a\\b \"q\" é"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString pbids = folder + QStringLiteral("/out.pbids");
  QString error;
  // The CSV is written beside the .pbids with the same base name, and the JSON points to it.
  ASSERT_TRUE(WritePowerBiSource({{"x", "y"}, {"1,5", "say \"hi\""}}, pbids, error));
  QFile f(pbids);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  // Twelve line breaks and the fixed indentation of path pin the exact layout, not just valid
  // JSON.
  EXPECT_EQ(text.count('\n'), 12);
  EXPECT_TRUE(text.endsWith('}'));
  EXPECT_TRUE(text.contains("\n            \"path\": \""));
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
  ASSERT_EQ(parseError.error, QJsonParseError::NoError) << text.constData();
  EXPECT_EQ(doc[QLatin1String("version")].toString(), QStringLiteral("0.1"));
  const QJsonObject details =
      doc[QLatin1String("connections")][0][QLatin1String("details")].toObject();
  EXPECT_EQ(details[QLatin1String("protocol")].toString(), QStringLiteral("file"));
  EXPECT_EQ(details[QLatin1String("address")][QLatin1String("path")].toString(),
            folder + QStringLiteral("/out.csv"));
  QFile csv(folder + QStringLiteral("/out.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  // Fields with a comma or a quote are quoted, with inner quotes doubled.
  EXPECT_EQ(csv.readAll(), QByteArray("x,y\r\n\"1,5\",\"say \"\"hi\"\"\"\r\n"));

  EXPECT_EQ(JsonStringLiteral(QStringLiteral("C:\\Data\\x.csv")),
            QStringLiteral("\"C:\\\\Data\\\\x.csv\""));
  EXPECT_EQ(JsonStringLiteral(QStringLiteral("a\tb\x01")), QStringLiteral("\"a\\tb\\u0001\""));
  // A folder that cannot be written is reported.
  EXPECT_FALSE(WritePowerBiSource({{"x"}}, QStringLiteral("/nonexistent/dir/out.pbids"), error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace vx
