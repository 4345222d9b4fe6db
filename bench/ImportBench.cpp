// Mail, filings and references as projects. Targets: an mbox of 100,000 messages (about 1 GB)
// in under 60 s with memory flat; 1,000 filings of 300 KB in under 60 s; 100,000 RIS references
// in under 10 s; an older EndNote library of 50,000 references in under 20 s; 100,000 text
// documents of 5 KB from one folder as a new project in under 60 s with memory flat; a CSV file
// of 1,000,000 rows and 10 columns in under 30 s. VX_BENCH_CASES scales every count (the number
// of messages and of documents; the others follow from it).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "BenchSupport.h"
#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "import/DocumentProjects.h"
#include "import/EndNoteImport.h"
#include "import/ImportLibrary.h"
#include "import/MailImport.h"
#include "import/RisImport.h"
#include "import/SecFilings.h"
#include "import/TextTableImport.h"
#include "services/Folders.h"
#include "services/UserInteraction.h"

using namespace vx;

namespace {

// Every count in this file derives from this scaled number: filings are a hundredth of it, RIS
// references and folder documents equal it, and CSV rows are ten times it (100,000 gives 1,000,
// 100,000, 100,000 and 1,000,000).
int messages() { return bench::caseCount(100000); }
// Every benchmark calls this first, because it also sets the global work folder (with a trailing
// slash) and creates work/out, which the import targets below write into.
QString dir() {
  const QString d = bench::folder("vx-bench-import");
  programFolders().WorkFolder = d + "/work/";
  QDir().mkpath(d + "/work/out");
  return d;
}

void writeMbox(const QString& path, int n) {
  QFile f(path);
  // A non-empty mbox is reused as it stands, so it is generated only once, with whatever message
  // count it was first written with.
  if (f.exists() && f.size() > 0) return;
  f.open(QIODevice::WriteOnly);
  // The body line is 49 bytes, so 200 of them give 9,800 bytes; with the headers each message is
  // about 10 KB, and 100,000 messages come to about 1 GB.
  const QByteArray body =
      QByteArray("Some words of the message body, line after line.\n").repeated(200);
  for (int i = 0; i < n; ++i) {
    // Each message opens with an mbox separator line, then headers, a blank line and the body; the
    // closing newline keeps the next separator at the start of a line.
    f.write("From sender@example.org Mon Jan  1 00:00:00 2001\n");
    f.write("From: Sender " + QByteArray::number(i) + " <sender@example.org>\nTo: a@example.org\n");
    f.write("Subject: Message " + QByteArray::number(i) +
            "\nDate: Tue, 01 Oct 2019 14:30:00 +0000\n");
    f.write("Received: from mx (mx [8.8.4.4]) by relay (10.0.0.2)\n\n");
    f.write(body);
    f.write("\n");
  }
}

void BM_Mbox(benchmark::State& state) {
  const QString d = dir();
  writeMbox(d + "/store.mbox", messages());
  for (auto _ : state) {
    TMbox box;
    box.MboxToHLD(d + "/store.mbox", {"0", "1", "2", "3", "4", "5", "6"}, d + "/work/out/");
  }
  // Taken once after the run, so it shows the largest resident size reached, which is what a
  // flat-memory target is checked against.
  state.counters["peakMB"] = bench::maxRssMB();
}
BENCHMARK(BM_Mbox)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SecFilings(benchmark::State& state) {
  const QString d = dir();
  // At least one filing even when the scaled count is below 100.
  const int n = std::max(1, messages() / 100);
  QStringList files;
  QStringList lines{"ACME CORP", "FORM 10-K",        "For the fiscal year ended December 31, 2019",
                    "",          "Item 1. Business", "Item 7. Discussion",
                    "",          "PART I",           "Item 1. Business",
                    ""};
  // Each page holds ten 450-character paragraphs, each followed by an empty line, then a footer;
  // 60 pages come to about 270 KB per filing.
  for (int page = 0; page < 60; ++page) {
    for (int p = 0; p < 10; ++p)
      lines << QString("Paragraph text of the report. ").repeated(15) << "";
    lines << "Acme annual report" << QString::number(page + 1) << "";
    // A second Item 7 heading in the body, after the headings near the top.
    if (page == 30)
      lines << "Item 7. Discussion"
            << "";
  }
  // All filings share this one text, and files already on disk are left alone.
  const QByteArray text = lines.join("\n").toUtf8();
  for (int i = 0; i < n; ++i) {
    const QString path = d + QString("/filing%1.txt").arg(i);
    if (!QFile::exists(path)) {
      QFile f(path);
      f.open(QIODevice::WriteOnly);
      f.write(text);
    }
    files << path;
  }
  for (auto _ : state) {
    SecChoice c;
    c.checked = {"isItem1", "isItem7", "isRemaining"};
    // The importer needs this order: create the data file, process each file, then finish.
    SecImporter importer(c, files);
    importer.CreateDataFile(d + "/work/out/HLDProj");
    for (const QString& f : files) importer.ProcessFile(f);
    importer.Finish();
  }
  state.counters["peakMB"] = bench::maxRssMB();
}
BENCHMARK(BM_SecFilings)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Ris(benchmark::State& state) {
  const QString d = dir();
  const QString path = d + "/refs.ris";
  // References use CRLF line ends; each has two authors, a numbered title, an abstract whose
  // second line has no tag, a year, pages and the end tag.
  if (!QFile::exists(path)) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (int i = 0; i < messages(); ++i)
      f.write(
          "TY  - JOUR\r\nAU  - Lee, Ann\r\nAU  - Roe, Bob\r\nTI  - A title " +
          QByteArray::number(i) +
          "\r\nAB  - An abstract\r\nsecond line\r\nPY  - 2019\r\nSP  - 1\r\nEP  - 9\r\nER  -\r\n");
  }
  for (auto _ : state) {
    const RisScan scan = ScanRisFile(path);
    RisOptions o;
    // Everything the scan found is selected, and the same scan result is handed to the import.
    o.selected = scan.found;
    ImportRisFile(path, scan, o, d + "/work/out/HLDProj");
  }
}
BENCHMARK(BM_Ris)->Unit(benchmark::kMillisecond)->Iterations(1);

// Answers the project-name question with one file and stays silent otherwise.
class SaveAs final : public UserInteraction {
 public:
  explicit SaveAs(QString file) : file_(std::move(file)) {}
  // Yes/no questions get No, all others Ok, so no run waits on a dialog.
  int showMessageDialog(const QString&, const QString&, bool yesNo) override {
    return yesNo ? mrNo : mrOk;
  }
  void showErrorBox(const QString& text) override {
    std::fprintf(stderr, "%s\n", qPrintable(text));
  }
  void showPlainMessage(const QString&) override {}
  void flash(const QString&, int) override {}
  bool inputQuery(const QString&, const QString&, QString&, bool, int) override { return false; }
  QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
  // Every save dialog gets the same project path, whatever its title, filter or default.
  QString chooseSaveFile(const QString&, const QString&, const QString&) override { return file_; }
  void showProgress(const QString&, bool, double) override {}
  void showStatusProgress(double) override {}
  void setStatusPanelText(int, const QString&) override {}
  void processEvents() override {}
  void setBusyCursor(bool) override {}

 private:
  QString file_;
};

// Stands in for the document chooser: the list given at construction is returned as the documents
// to import.
class FolderChoice final : public ImportLibrary {
 public:
  explicit FolderChoice(QStringList files) : files_(std::move(files)) {}
  QStringList twData_GetListOfDocuments() override { return files_; }

 private:
  QStringList files_;
};

// A new project from one folder of text documents of 5 KB (as many as messages).
void BM_DocumentsFromAFolder(benchmark::State& state) {
  const QString d = dir();
  const QString docs = d + "/docs";
  QDir().mkpath(docs);
  const int n = messages();
  // The folder is rewritten only when its file count differs from n; each document is 52 bytes
  // repeated 100 times, 5,200 bytes.
  if (int(QDir(docs).entryList(QDir::Files).size()) != n) {
    const QByteArray text =
        QByteArray("Words of a document that fill about five kilobytes. ").repeated(100);
    for (int i = 0; i < n; ++i) {
      // Six-digit zero padding, as doc000042.txt, keeps name order equal to number order up to
      // 999,999.
      QFile f(docs + QStringLiteral("/doc%1.txt").arg(i, 6, 10, QLatin1Char('0')));
      f.open(QIODevice::WriteOnly);
      f.write(text);
    }
  }
  ProgramFolders& folders = programFolders();
  folders.WorkHLDTempFolder = folders.WorkFolder + "HLD_Temp/";
  QDir().mkpath(folders.WorkHLDTempFolder);
  // No delay between retries, so waits do not count in the timing.
  documentProjectState().RetryDelayMs = 0;
  // The options hook accepts every choice unchanged.
  documentProjectHooks().ImportOptions = [](const QStringList&, DocumentProjectChoice&) {
    return true;
  };
  const QString project = d + "/docs.tprj";
  // The previous interaction is kept and put back at the end.
  auto previous = installInteraction(std::make_unique<SaveAs>(project));
  for (auto _ : state) {
    // Untimed: the old project is removed so the save path is free, and a fresh document list is
    // installed for this iteration.
    state.PauseTiming();
    QFile::remove(project);
    installImportLibrary(std::make_unique<FolderChoice>(ListDocumentsInFolder(docs)));
    state.ResumeTiming();
    state.counters["created"] = CreateProjectFromDocuments() ? 1 : 0;
  }
  // Read before CloseThefile; zero when no table is open.
  state.counters["cases"] = DM().Table1.active() ? DM().GetRecordCount() : 0;
  state.counters["peakMB"] = bench::maxRssMB();
  // Cleanup closes the project, then uninstalls the chooser, then restores the interaction.
  CloseThefile();
  installImportLibrary(nullptr);
  installInteraction(std::move(previous));
}
BENCHMARK(BM_DocumentsFromAFolder)->Unit(benchmark::kSecond)->Iterations(1);

// A CSV file of 1,000,000 rows (VX_BENCH_CASES * 10) and 10 columns made into a table.
void BM_CsvTable(benchmark::State& state) {
  const QString d = dir();
  const QString path = d + "/table.csv";
  const int rows = messages() * 10;
  if (!QFile::exists(path)) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("ID,AGE,SCORE,CITY,NOTE,WHEN,COUNT,RATIO,CODE,FLAG\r\n");
    // Columns cover integers, two-decimal reals, 300 cities, a quoted note holding a comma, a
    // fixed date, a ratio built as text (i = 5 gives 0.5, i = 40 gives 0.40), 13 codes and an
    // alternating flag.
    for (int i = 0; i < rows; ++i)
      f.write(QByteArray::number(i) + ',' + QByteArray::number(18 + i % 70) + ',' +
              QByteArray::number(i * 0.25, 'f', 2) + ",City " + QByteArray::number(i % 300) +
              ",\"A note, with a comma " + QByteArray::number(i) + "\",2019-10-01," +
              QByteArray::number(i % 1000) + ",0." + QByteArray::number(i % 97) + ",C" +
              QByteArray::number(i % 13) + ',' + (i % 2 ? "yes" : "no") + "\r\n");
  }
  for (auto _ : state) ImportDelimitedFile(path, d + "/work/out/CSVProj", false);
  state.counters["rows"] = rows;
  state.counters["peakMB"] = bench::maxRssMB();
}
BENCHMARK(BM_CsvTable)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The document loader lays text out, which needs a (window-less) GUI application.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The GUI application must exist before any benchmark runs.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
