/*
 * Tests the monitor that looks for new cases in a folder of documents, in a data file, and in rows
 * collected into encrypted containers. Each test opens a sample project with NAME, AGE, SCORE and
 * the document variable TEXT, which has three cases. It writes MONITOR settings raw or through
 * WriteMonitorSettings, then calls Monitor or CheckNow. It then checks the questions asked, the
 * messages shown and the columns of Table1. Answers are queued in ui->answers before a call, and
 * ui->clear() drops what earlier calls showed. Raw settings count as unconfirmed on this machine,
 * while settings saved through WriteMonitorSettings confirm the folder.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "../data/PackageTestSupport.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "import/Monitoring.h"
#include "platform/XbaseTable.h"
#include "services/Settings.h"

using namespace vx;

namespace {

// Reads the field for every case of Table1 in order and trims each value so fixed-width padding
// does not affect comparisons. It moves the table's cursor.
QStringList column(const QString& field) {
  QStringList out;
  XbaseTable& t = DM().Table1;
  const int i = t.fieldIndexOrThrow(field);
  for (t.first(); !t.eof(); t.next()) out << t.asString(i).trimmed();
  return out;
}

// The collector's container: the member "Data" encrypted with AES-128.
void writeContainer(const QString& path, const QByteArray& data, const char* password,
                    const char* member = "Data") {
  int error = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_TRUE(za);
  // The last argument 0 means libzip does not free the buffer. `data` must stay alive until
  // zip_close, which is when the entry is written, and here it lives for the whole call.
  zip_source_t* src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
  const zip_int64_t index = zip_file_add(za, member, src, 0);
  ASSERT_GE(index, 0);
  // Encryption is set on the added entry, so only that member is protected with AES-128 and the
  // given password.
  ASSERT_EQ(zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_AES_128, password), 0);
  ASSERT_EQ(zip_close(za), 0);
}

// Containers meant to open are written with this password; any other password gives the "Wrong
// password provided" error.
const char kDefaultPassword[] = "{A3F60D91-5E2C-4A7B-9D16-E4F2A07C8B53}";

class Monitoring : public test::PackageFixture {
 protected:
  void SetUp() override {
    PackageFixture::SetUp();
    CreateProjectPackage(root + "/watched.tprj", test::sampleProject());
    ASSERT_TRUE(OpenTheFile(root + "/watched.tprj", false));
    inbox = root + "/inbox";
    QDir().mkpath(inbox);
  }
  // Settings as a received project carries them: nothing confirmed on this machine.
  void receivedFolderSettings(int action, const QString& storage = QString()) {
    WriteProjectInteger("MONITOR", "Type", mtFolder);
    WriteProjectString("MONITOR", "Folder", inbox);
    WriteProjectString("MONITOR", "Document Variable", "TEXT");
    // AGE receives a value whose label is the file's base name, as the folder test checks.
    WriteProjectString("MONITOR", "File variable", "AGE");
    WriteProjectInteger("MONITOR", "Action", action);
    WriteProjectString("MONITOR", "Storage folder", storage);
  }
  QString inbox;
};

}  // namespace

TEST_F(Monitoring, NoSectionMeansNoMonitoring) {
  const MonitorSettings s = ReadMonitorSettings();
  EXPECT_EQ(s.Type, mtNone);
  EXPECT_EQ(s.Action, maDelete);
  EXPECT_EQ(s.FileVariable, "<none>");
  test::writeAll(inbox + "/a.txt", "ignored");
  EXPECT_EQ(Monitor(true), 0);
  EXPECT_TRUE(ui->shown.empty());
  EXPECT_EQ(MonitorDocumentVariables(), QStringList({"TEXT"}));
  EXPECT_EQ(MonitorOtherVariables(), QStringList({"NAME", "AGE", "SCORE"}));
}

TEST_F(Monitoring, LeftInPlaceFilesAreImportedOnceAndRenamedOnesAgain) {
  receivedFolderSettings(maLeave);
  test::writeAll(inbox + "/first.txt", "first new document");
  test::writeAll(inbox + "/second.rtf", "{\\rtf1\\ansi second {\\b one}}");
  test::writeAll(inbox + "/skip.csv", "not a document kind");
  test::writeAll(inbox + "/empty.txt", "");
  ui->answers = {mrNo};
  // The .csv is not a document kind, so three of the four files are proposed, and answering No
  // imports none of them.
  EXPECT_EQ(Monitor(false), 0);
  EXPECT_EQ(ui->texts("question"),
            QStringList({"3 new file(s) found! Do you want to import them?"}));
  EXPECT_EQ(column("NAME").size(), 3);

  ui->clear();
  ui->answers = {mrYes};
  // On Yes the empty file gives no case, so 2 of the 3 are imported and the case count goes from 3
  // to 5.
  EXPECT_EQ(Monitor(false), 2);
  const QStringList ages = column("AGE");
  ASSERT_EQ(ages.size(), 5);
  EXPECT_EQ(GetValueLabelByName("AGE", ages[3], false), "first");
  EXPECT_EQ(GetValueLabelByName("AGE", ages[4], false), "second");
  EXPECT_TRUE(column("TEXT")[3].contains("first new document"));
  EXPECT_FALSE(column("R3C_N0")[4].isEmpty());
  EXPECT_TRUE(QFile::exists(inbox + "/first.txt"));

  // Only the file that gave no case is proposed again; a renamed file is new.
  ui->clear();
  ui->answers = {mrNo};
  Monitor(false);
  EXPECT_EQ(ui->texts("question"),
            QStringList({"1 new file(s) found! Do you want to import them?"}));
  // After the rename the same content counts as a new file and is imported again, making 5 + 1 = 6
  // cases.
  QFile::rename(inbox + "/first.txt", inbox + "/first again.txt");
  ui->clear();
  ui->answers = {mrYes};
  EXPECT_EQ(Monitor(false), 1);
  EXPECT_EQ(column("NAME").size(), 6);
}

TEST_F(Monitoring, DeleteOrMoveOnlyInAFolderConfirmedHere) {
  // A received project asks once; No leaves the files and records them as imported.
  receivedFolderSettings(maDelete);
  test::writeAll(inbox + "/a.txt", "document a");
  // The first answer accepts the import and the second refuses the delete. a.txt stays but is
  // recorded as imported, so the next run proposes only b.txt and asks nothing about deleting.
  ui->answers = {mrYes, mrNo};
  EXPECT_EQ(Monitor(false), 1);
  EXPECT_EQ(ui->texts("question").size(), 2);
  EXPECT_TRUE(ui->texts("question")[1].startsWith("This project deletes the files it imports"));
  EXPECT_TRUE(QFile::exists(inbox + "/a.txt"));
  ui->clear();
  test::writeAll(inbox + "/b.txt", "document b");
  ui->answers = {mrYes};
  EXPECT_EQ(Monitor(false), 1);
  EXPECT_EQ(ui->texts("question"),
            QStringList({"1 new file(s) found! Do you want to import them?"}));
  EXPECT_TRUE(QFile::exists(inbox + "/b.txt"));

  // Settings saved here confirm the folder: files are moved, never over another file.
  const QString store = root + "/store";
  QDir().mkpath(store);
  test::writeAll(store + "/c.txt", "already stored");
  MonitorSettings s = ReadMonitorSettings();
  s.Action = maMove;
  s.StorageFolder = store;
  // Saving through WriteMonitorSettings confirms the folder here, so the move runs without the
  // extra question.
  WriteMonitorSettings(s);
  QFile::remove(inbox + "/a.txt");
  QFile::remove(inbox + "/b.txt");
  test::writeAll(inbox + "/c.txt", "document c");
  ui->clear();
  ui->answers = {mrYes};
  EXPECT_EQ(Monitor(false), 1);
  EXPECT_EQ(ui->texts("question").size(), 1);
  EXPECT_FALSE(QFile::exists(inbox + "/c.txt"));
  EXPECT_EQ(test::readAll(store + "/c.txt"), "already stored");
  // The earlier c.txt in the store is kept, and the moved file takes the name "c (2).txt".
  EXPECT_EQ(test::readAll(store + "/c (2).txt"), "document c");

  s.Action = maDelete;
  WriteMonitorSettings(s);
  test::writeAll(inbox + "/d.txt", "document d");
  ui->answers = {mrYes};
  EXPECT_EQ(Monitor(false), 1);
  EXPECT_FALSE(QFile::exists(inbox + "/d.txt"));
}

TEST_F(Monitoring, DataFileChangesSeenTheSameDay) {
  const QString data = root + "/people.csv";
  test::writeAll(data, "Name\r\nAnn\r\n");
  const QDateTime written = QFileInfo(data).lastModified();
  const double moment = QDate(1899, 12, 30).daysTo(written.date()) +
                        written.time().msecsSinceStartOfDay() / 86400000.0;
  // The source is "File", the path, the modification moment and the byte size, separated by tabs.
  // The moment counts days from 1899-12-30 with the time as a fraction, written to eight decimals.
  // 11 is the size of "Name\r\nAnn\r\n", which is 4 + 2 + 3 + 2 bytes.
  const QString source =
      QStringLiteral("File\t%1\t%2\t%3").arg(data).arg(moment, 0, 'f', 8).arg(11);
  EXPECT_FALSE(DataFileModified(source));
  WriteProjectString("MONITOR", "Source", source);
  EXPECT_EQ(MonitoredDataFile(), data);
  CheckNow(mtDataFile);
  EXPECT_EQ(ui->texts("message"), QStringList({"File not modified"}));

  // Same size, written a minute later on the same day.
  test::writeAll(data, "Name\r\nBob\r\n");
  QFile f(data);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // "Name\r\nBob\r\n" is also 11 bytes, so only the moment, sixty seconds later, shows the change.
  ASSERT_TRUE(f.setFileTime(written.addSecs(60), QFileDevice::FileModificationTime));
  f.close();
  EXPECT_TRUE(DataFileModified(source));
  ui->clear();
  ui->answers = {mrNo};
  CheckNow(mtDataFile);
  EXPECT_EQ(ui->texts("question"),
            QStringList({"The file people.csv has been modified. Do you want to append new cases "
                         "(if any)?"}));
  // Another size is a change too; a file that is gone is none.
  EXPECT_TRUE(
      DataFileModified(QStringLiteral("File\t%1\t%2\t%3").arg(data).arg(moment + 1).arg(9)));
  // A file that no longer exists reports no change.
  EXPECT_FALSE(DataFileModified(QStringLiteral("File\t%1/gone.csv\t1\t1").arg(root)));
  WriteProjectString("MONITOR", "Source", "File\t" + root + "/notes.docx\t1\t1");
  // A .docx is not taken as a data file, so the monitored path is empty.
  EXPECT_EQ(MonitoredDataFile(), "");
}

TEST_F(Monitoring, CollectedRowsFromEncryptedContainers) {
  // Items inside MONITOR values are separated by `item`, and fields within an item by `field`.
  const QChar item(30), field(31);
  WriteProjectInteger("MONITOR", "Type", mtOnline);
  WriteProjectString("MONITOR", "Source", QString("RSS") + item + "feed");
  // Maps the collected AUTHOR column to the project's NAME variable.
  WriteProjectString("OPERATION", "AUTHOR", "NAME");
  const auto connect = [&](const QString& container) {
    // The value holds the container path, then the column names in the order of the container's
    // header line.
    WriteProjectString("MONITOR", "Connect",
                       container + item + "AUTHOR" + field + "UNKNOWN" + field + "ARTICLE");
  };
  // The article variable of an RSS source holds the article file's document.
  WriteProjectString("MONITOR", "Connect", "");
  test::writeAll(root + "/article1.txt", "Text of the first article");
  const QString box = root + "/rows.zip";
  const QByteArray rows = "AUTHOR\tUNKNOWN\tARTICLE\nAnna\tx\t" +
                          (root + "/article1.txt").toUtf8() + "\nBen\ty\t/etc/hostname\n";

  struct Case {
    const char* name;
    std::function<void()> make;
    int added;
    QString lastError;
  };
  // None of these containers yields a case. Monitor(false) stays silent, Monitor(true) reports "No
  // new case!", and the container stays in place.
  const Case cases[] = {
      {"wrong password", [&] { writeContainer(box, rows, "not the password"); }, 0,
       "twDecompressFromFile error: Wrong password provided"},
      {"no member Data", [&] { writeContainer(box, rows, kDefaultPassword, "Other"); }, 0,
       "twDecompressFromFile error: the archive has no member \"Data\""},
      {"header only", [&] { writeContainer(box, "AUTHOR\tUNKNOWN\tARTICLE\n", kDefaultPassword); },
       0, ""},
  };
  connect(box);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    ui->clear();
    EXPECT_EQ(Monitor(false), 0);
    EXPECT_TRUE(ui->shown.empty());
    EXPECT_EQ(Monitor(true), 0);
    EXPECT_EQ(ui->texts("message"), QStringList({"No new case!"}));
    // The error text is checked only where the case gives one; the header-only container gives
    // none.
    if (!QString(c.lastError).isEmpty()) EXPECT_EQ(LastDecompressError(), c.lastError);
    EXPECT_TRUE(QFile::exists(box));
  }

  // Outside the project's folder: never read, never deleted.
  const QString outside = test::freshFolder("elsewhere") + "/rows.zip";
  writeContainer(outside, rows, kDefaultPassword);
  connect(outside);
  ui->clear();
  EXPECT_EQ(Monitor(true), 0);
  EXPECT_EQ(ui->texts("message"), QStringList({"No new case!"}));
  EXPECT_TRUE(QFile::exists(outside));

  writeContainer(box, rows, kDefaultPassword);
  connect(box);
  ui->clear();
  ui->answers = {mrYes};
  // Both rows are imported, and the container is removed after it is read.
  EXPECT_EQ(Monitor(false), 2);
  EXPECT_EQ(ui->texts("question"), QStringList({"Do you want to import 2 new cases"}));
  EXPECT_FALSE(QFile::exists(box));
  const QStringList names = column("NAME");
  // The first three names belong to the sample project's cases, and the two collected rows follow
  // them.
  EXPECT_EQ(names.mid(3), QStringList({"Anna", "Ben"}));
  const QStringList texts = column("TEXT");
  EXPECT_EQ(texts.size(), 5);
  // No ARTICLE variable in this project: the column is skipped.
  EXPECT_TRUE(texts[3].isEmpty());

  // A source known only in another letter case, and "Monkey", are never monitored.
  for (const char* source : {"rss", "Monkey"}) {
    WriteProjectString("MONITOR", "Source", source);
    ui->clear();
    EXPECT_EQ(Monitor(true), 0);
    EXPECT_TRUE(ui->shown.empty());
  }
}

// ARTICLE is filled only from files inside the project's folder. The file under articles/ fills
// it, while the file in another folder leaves it empty, yet its row is still imported.
TEST_F(Monitoring, RssArticlesOnlyFromTheProjectFolder) {
  NewProjectDefinition feed;
  feed.fields = {{"TITLE", "NVARCHAR", 40, 0, ""}, {"ARTICLE", "BINARY", 10, 0, ""}};
  CreateProjectPackage(root + "/feed.tprj", feed);
  ASSERT_TRUE(OpenTheFile(root + "/feed.tprj", false));
  const QChar item(30), field(31);
  test::writeAll(root + "/articles/one.txt", "Text of the first article");
  const QString outside = test::freshFolder("not-the-project") + "/two.txt";
  test::writeAll(outside, "private text elsewhere");
  WriteProjectInteger("MONITOR", "Type", mtOnline);
  WriteProjectString("MONITOR", "Source", QString("RSS") + item + "feed");
  // The value holds the container path, then TITLE and ARTICLE joined by the field separator.
  WriteProjectString("MONITOR", "Connect", root + "/rows.zip" + item + "TITLE" + field + "ARTICLE");
  writeContainer(root + "/rows.zip",
                 "TITLE\tARTICLE\nFirst\t" + (root + "/articles/one.txt").toUtf8() + "\nSecond\t" +
                     outside.toUtf8() + "\n",
                 kDefaultPassword);
  ui->answers = {mrYes};
  EXPECT_EQ(Monitor(false), 2);
  EXPECT_EQ(column("TITLE"), QStringList({"First", "Second"}));
  const QStringList articles = column("ARTICLE");
  ASSERT_EQ(articles.size(), 2);
  EXPECT_TRUE(articles[0].contains("Text of the first article"));
  EXPECT_TRUE(articles[1].isEmpty());
}
