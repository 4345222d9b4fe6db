// The chart file service: the six kinds, the extension a name gets, the kind
// remembered only on confirmation, and what each file really holds.
#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineSeries>
#include <QSvgRenderer>

#include "QStringPrinter.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "services/Folders.h"
#include "services/Settings.h"
#include "shell/ChartFile.h"
#include "shell/ChartFileFrm.h"
#include "shell/GridOutput.h"

namespace vx {
namespace {

// Each test gets a fresh folder with the program ini moved into it, no export check, and a 320 by
// 200 chart view titled "Words". The chart holds a bar series with one set of three values on
// three categories, followed by a line series with two points.
class ChartFile : public ::testing::Test {
 protected:
  // The ini path and the export check are saved before being replaced, so TearDown can put them
  // back. Since the ini now lives in the fresh folder, a setting such as "Image format" starts
  // absent in every test.
  void SetUp() override {
    folder_ = test::freshFolder("charts");
    savedIni_ = programFolders().ProgramIniFile;
    programFolders().ProgramIniFile = folder_ + "/verbolex.ini";
    savedExport_ = ExportAllowedCheck();
    // With no check installed, SaveChartToDisk goes on to its dialog in these tests. Only
    // NothingWithoutTheExportRight installs a check, and it denies.
    ExportAllowedCheck() = nullptr;
    // This size is the one the SVG viewBox must match later.
    view_.resize(320, 200);
    // The set and both series are heap-allocated because the bar series takes the set and the
    // chart takes the series.
    auto* set = new QBarSet("Frequency");
    *set << 12 << 8 << 3;
    auto* bars = new QBarSeries;
    bars->append(set);
    auto* line = new QLineSeries;
    line->setName("Trend");
    line->append(0, 1.5);
    line->append(2, 4.25);
    QChart* chart = view_.chart();
    chart->setTitle("Words");
    chart->addSeries(bars);
    chart->addSeries(line);
    auto* axis = new QBarCategoryAxis;
    axis->append({"LOVE", "HATE", "FEAR"});
    // Only this category axis is added, and only the bars are attached to it, so the native file
    // lists exactly one axis.
    chart->addAxis(axis, Qt::AlignBottom);
    bars->attachAxis(axis);
    // A box frame is the state that SaveChartToDisk must leave as it was, both after a cancel and
    // after a save.
    view_.setFrameShape(QFrame::Box);
  }
  // Both globals are restored so later tests see the program's own ini and export check.
  void TearDown() override {
    programFolders().ProgramIniFile = savedIni_;
    ExportAllowedCheck() = savedExport_;
  }
  QString folder_, savedIni_;
  std::function<bool()> savedExport_;
  QChartView view_;
};

// The filter has twelve '|'-separated pieces: six pairs of description and pattern. Kind k's
// pattern sits at index 2k-1; for example, kind 3 gives parts[5] == "*.SVG" and
// ChartFileExtension(3) == ".SVG". Kind 0 falls back to ".PNG".
TEST_F(ChartFile, FilterAndExtensions) {
  const QStringList parts = ChartFileFilter().split('|');
  ASSERT_EQ(parts.size(), 12);
  const char* patterns[] = {"*.VXX", "*.BMP", "*.SVG", "*.PDF", "*.PNG", "*.JPG"};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(parts[2 * k - 1], patterns[k - 1]);
    EXPECT_EQ("*" + ChartFileExtension(k), patterns[k - 1]);
  }
  EXPECT_EQ(ChartFileExtension(0), ".PNG");
  // An extension is added only when the last path component has none. A trailing dot does not
  // double, so "chart." becomes "chart.BMP". An existing extension stays even when it differs from
  // the chosen one. A dot in a folder name such as "folder.d" does not count.
  struct Case {
    const char* name;
    const char* extension;
    const char* result;
  } cases[] = {{"/tmp/chart", ".PNG", "/tmp/chart.PNG"},
               {"/tmp/chart.", ".BMP", "/tmp/chart.BMP"},
               {"/tmp/chart.png", ".BMP", "/tmp/chart.png"},
               {"/tmp/my.chart.svg", ".JPG", "/tmp/my.chart.svg"},
               {"/tmp/folder.d/chart", ".SVG", "/tmp/folder.d/chart.SVG"}};
  for (const Case& c : cases)
    EXPECT_EQ(EnsureChartFileExtension(c.name, c.extension), c.result) << c.name;
}

// Bitmap, PNG, JPEG and PDF files are checked by their leading signature bytes. The SVG file is
// checked by parsing it, and the native file by reading back its JSON.
TEST_F(ChartFile, EachKindWritesWhatItsNameSays) {
  struct Case {
    int kind;
    const char* name;
    QByteArray magic;
  } cases[] = {{ChartFileBmp, "c.bmp", "BM"},
               {ChartFilePng, "c.png", "\x89PNG"},
               {ChartFileJpeg, "c.jpg", "\xFF\xD8\xFF"},
               {ChartFilePdf, "c.pdf", "%PDF"}};
  for (const Case& c : cases) {
    const QString file = folder_ + "/" + c.name;
    WriteChartFile(&view_, file, c.kind);
    EXPECT_TRUE(test::readAll(file).startsWith(c.magic)) << c.name;
  }
  const QString svg = folder_ + "/c.svg";
  WriteChartFile(&view_, svg, ChartFileSvg);
  QSvgRenderer renderer(svg);
  EXPECT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 320, 200));

  // Series appear in the order they were added, bars first. Bar points follow set positions, so
  // bars[1] carries the second value, 8. The line's second point has y 4.25, and the single axis
  // lists "FEAR" third.
  const QString native = folder_ + "/c.vxx";
  WriteChartFile(&view_, native, ChartFileNative);
  const QJsonObject doc = QJsonDocument::fromJson(test::readAll(native)).object();
  EXPECT_EQ(doc["title"].toString(), "Words");
  const QJsonArray series = doc["series"].toArray();
  ASSERT_EQ(series.size(), 2);
  EXPECT_EQ(series[0]["name"].toString(), "Frequency");
  EXPECT_EQ(series[0]["kind"].toString(), "bar");
  const QJsonArray bars = series[0]["points"].toArray();
  ASSERT_EQ(bars.size(), 3);
  EXPECT_EQ(bars[1]["y"].toDouble(), 8);
  EXPECT_EQ(series[1]["name"].toString(), "Trend");
  EXPECT_EQ(series[1]["points"].toArray()[1].toObject()["y"].toDouble(), 4.25);
  const QJsonArray axes = doc["axes"].toArray();
  ASSERT_EQ(axes.size(), 1);
  EXPECT_EQ(axes[0].toObject()["categories"].toArray()[2].toString(), "FEAR");

  // A widget drawn by hand has no series for the chart file.
  QWidget plain;
  plain.resize(50, 40);
  // For a widget with no chart, the native kind throws before any file exists, while an image kind
  // still renders the widget.
  EXPECT_THROW(WriteChartFile(&plain, folder_ + "/p.vxx", ChartFileNative), std::runtime_error);
  EXPECT_FALSE(QFile::exists(folder_ + "/p.vxx"));
  WriteChartFile(&plain, folder_ + "/p.png", ChartFilePng);
  EXPECT_TRUE(test::readAll(folder_ + "/p.png").startsWith("\x89PNG"));
}

// The script's entries and files queues supply the kind and the name the user picks. When both
// queues are empty the dialog counts as cancelled. offeredEntries records the kind each dialog
// opened on.
TEST_F(ChartFile, TheKindIsRememberedOnlyWhenConfirmed) {
  test::ScopedInteraction script;
  EXPECT_EQ(ChartImageFormat(), ChartFilePng);  // the default
  // Cancelled: nothing written, nothing stored, the border as it was.
  EXPECT_EQ(SaveChartToDisk(&view_), "");
  EXPECT_EQ(script->offeredEntries.back(), ChartFilePng);
  // The default "none" shows that no key was written.
  EXPECT_EQ(ReadIniString("OPTIONS", "Image format", "none"), "none");
  EXPECT_EQ(view_.frameShape(), QFrame::Box);

  // SVG chosen for a name without extension.
  script->entries.push_back(ChartFileSvg);
  script->files.push_back(folder_ + "/saved");
  // The appended extension is the upper-case one that ChartFileExtension gives.
  EXPECT_EQ(SaveChartToDisk(&view_), folder_ + "/saved.SVG");
  EXPECT_TRUE(QSvgRenderer(folder_ + "/saved.SVG").isValid());
  EXPECT_EQ(ChartImageFormat(), ChartFileSvg);
  EXPECT_EQ(view_.frameShape(), QFrame::Box);

  // The next dialog opens on it; a typed extension stays, the chosen kind writes.
  script->entries.push_back(ChartFileJpeg);
  script->files.push_back(folder_ + "/photo.jpeg");
  EXPECT_EQ(SaveChartToDisk(&view_), folder_ + "/photo.jpeg");
  // The dialog opens on SVG, the kind stored by the previous confirmed save.
  EXPECT_EQ(script->offeredEntries.back(), ChartFileSvg);
  EXPECT_TRUE(test::readAll(folder_ + "/photo.jpeg").startsWith("\xFF\xD8\xFF"));
  EXPECT_EQ(ChartImageFormat(), ChartFileJpeg);

  // A stored kind out of range reads as PNG.
  WriteIniInteger("OPTIONS", "Image format", 9);
  EXPECT_EQ(ChartImageFormat(), ChartFilePng);
}

// A denied export returns "" before any dialog appears. The queued file name is never used, so no
// file is created.
TEST_F(ChartFile, NothingWithoutTheExportRight) {
  test::ScopedInteraction script;
  ExportAllowedCheck() = [] { return false; };
  script->files.push_back(folder_ + "/denied.png");
  EXPECT_EQ(SaveChartToDisk(&view_), "");
  EXPECT_TRUE(script->shown.empty());
  EXPECT_FALSE(QFile::exists(folder_ + "/denied.png"));
}

}  // namespace
}  // namespace vx
