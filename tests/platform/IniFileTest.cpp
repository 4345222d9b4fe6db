/*
 * Tests TIniFile, a reader and writer of INI files. Each test puts starting bytes into a file with
 * the test helpers, drives one or more TIniFile objects on it, and then checks the exact bytes on
 * disk or the values read back. The tests expect writes to touch only their own lines, keep the
 * file's line ends and encoding, and reach disk on each call unless setAutoFlush(false) defers
 * them to UpdateFile. Errors are expected to surface as IniFileError, and written files must parse
 * the same in Python's configparser.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <functional>

#include "TestEnv.h"
#include "platform/IniFile.h"

using namespace vx;

namespace {

// Returns the inode number from POSIX stat, or 0 when stat fails. Equal bytes cannot show whether
// the file was left alone, but a file replaced by another one carries a different inode.
quint64 inodeOf(const QString& path) {
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Every call builds the path inside the folder that test::freshFolder("ini") returns, so rows and
// tests that call it share that path.
QString iniPath(const QString& name = "settings.ini") {
  return test::freshFolder("ini") + "/" + name;
}

// One row: a file, the writes made through one object, and the exact bytes after.
struct RoundTrip {
  const char* name;
  QByteArray before;
  // Takes the object under test. The rows make no UpdateFile call, so each write must reach disk
  // by itself with the default settings.
  std::function<void(TIniFile&)> writes;
  // Compared byte for byte, so line ends, spacing and encoding all count.
  QByteArray after;
};

}  // namespace

TEST(IniFile, WritesChangeOnlyTheirLines) {
  // A new file takes CRLF line ends, as the "empty file" row shows. In the duplicate row, writing
  // K sets the first k and removes the k lines in both [S] sections, which leaves the second
  // header empty. Erasing "A" also removes "[a]", because section names compare without case.
  const std::vector<RoundTrip> rows = {
      {"CRLF file, existing key", "[Main]\r\nWidth=800\r\nHeight=600\r\n",
       [](TIniFile& f) { f.WriteInteger("Main", "Width", 1024); },
       "[Main]\r\nWidth=1024\r\nHeight=600\r\n"},
      {"spacing around '=' kept", "[Main]\r\nWidth = 800  \r\n",
       [](TIniFile& f) { f.WriteString("Main", "Width", "9"); }, "[Main]\r\nWidth = 9\r\n"},
      {"LF file, new key after the last key, before comments and blank lines",
       "[A]\nx=1\n; about B\n\n[B]\ny=2\n", [](TIniFile& f) { f.WriteString("A", "z", "3"); },
       "[A]\nx=1\nz=3\n; about B\n\n[B]\ny=2\n"},
      {"new section after a blank line; missing final line end added", "[A]\r\nx=1",
       [](TIniFile& f) { f.WriteString("New", "k", "v"); }, "[A]\r\nx=1\r\n\r\n[New]\r\nk=v\r\n"},
      {"empty file", "", [](TIniFile& f) { f.WriteBool("S", "On", true); }, "[S]\r\nOn=1\r\n"},
      {"names compare without case; the key keeps its spelling", "[VERBOLEX]\r\nTempPath=/a\r\n",
       [](TIniFile& f) { f.WriteString("Verbolex", "TEMPPATH", "/b"); },
       "[VERBOLEX]\r\nTempPath=/b\r\n"},
      {"duplicate key: first updated, later copies removed", "[S]\nk=1\nother=x\nk=2\n[S]\nk=3\n",
       [](TIniFile& f) { f.WriteString("S", "K", "9"); }, "[S]\nk=9\nother=x\n[S]\n"},
      {"section without keys gets the key right after its header", "[S]\n; note\n",
       [](TIniFile& f) { f.WriteString("S", "k", "v"); }, "[S]\nk=v\n; note\n"},
      {"malformed lines survive a write", "junk before\n[S]\nno equals sign\n[broken\nk=1\n",
       [](TIniFile& f) { f.WriteInteger("S", "k", 2); },
       "junk before\n[S]\nno equals sign\n[broken\nk=2\n"},
      {"UTF-8 byte-order mark kept, text stored as UTF-8", "\xEF\xBB\xBF[S]\r\nk=a\r\n",
       [](TIniFile& f) { f.WriteString("S", "k", QString::fromUtf8("Überprüfung")); },
       "\xEF\xBB\xBF[S]\r\nk=\xC3\x9C"
       "berpr\xC3\xBC"
       "fung\r\n"},
      {"ANSI file stores Windows-1252 bytes", "[S]\r\n",
       [](TIniFile& f) { f.WriteString("S", "k", QString::fromUtf8("café €")); },
       "[S]\r\nk=caf\xE9 \x80\r\n"},
      {"line breaks in a value cannot split the line", "[S]\n",
       [](TIniFile& f) { f.WriteString("S", "k", "a\r\nb\nc"); }, "[S]\nk=a b c\n"},
      {"erase a section that occurs twice", "[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n",
       [](TIniFile& f) { f.EraseSection("A"); }, "[B]\ny=2\n"},
      {"delete every copy of a key", "[A]\nx=1\ny=2\nX=3\n",
       [](TIniFile& f) { f.DeleteKey("a", "x"); }, "[A]\ny=2\n"},
  };
  // Every row rewrites the same path and opens a new object, so no state carries over from the
  // previous row.
  for (const RoundTrip& row : rows) {
    SCOPED_TRACE(row.name);
    const QString path = iniPath();
    test::writeAll(path, row.before);
    TIniFile ini(path);
    row.writes(ini);
    EXPECT_EQ(test::readAll(path), row.after);
  }
}

TEST(IniFile, FileNotChangedIsNeverRewritten) {
  // Mixes CRLF, a lone LF and a lone CR, a UTF-8 byte-order mark, an indented header, spaces
  // around a value and no final line end. A rewrite would be likely to normalise some of these.
  const QByteArray bytes =
      "\xEF\xBB\xBF; comment\r\n\r\n[S]\r\nk = v \r\nj=other\n  [T] \r\n#x\rlast=1";
  const QString path = iniPath();
  test::writeAll(path, bytes);
  const quint64 inode = inodeOf(path);
  {
    TIniFile ini(path);
    // Finds "k = v " through "s"/"K", so lookup ignores case and trims the value to "v".
    EXPECT_EQ(ini.ReadString("s", "K", "?"), "v");
    // Writing the value already stored must count as no change, so the UpdateFile below has
    // nothing to write.
    ini.WriteString("S", "k", "v");  // the value it already has
    ini.UpdateFile();
  }
  EXPECT_EQ(test::readAll(path), bytes);
  EXPECT_EQ(inodeOf(path), inode) << "the file was replaced";
}

TEST(IniFile, ReadsLikeTheProfileFunctions) {
  const QString path = iniPath();
  test::writeAll(path,
                 "key=before any section\r\n"
                 "[Main]\r\n"
                 "  Width =  800 \r\n"
                 "Name=caf\xE9\r\n"
                 "; Hidden=1\r\n"
                 "# Also=1\r\n"
                 "Dup=first\r\n"
                 "Dup=second\r\n"
                 "garbage\r\n"
                 "[Other]\r\n"
                 "x=1\r\n"
                 "[main]\r\n"
                 "OnlyInSecond=yes\r\n"
                 "Dup=third\r\n");
  TIniFile ini(path);
  // "  Width =  800 " is trimmed on both sides of the key and of the value.
  EXPECT_EQ(ini.ReadString("MAIN", "width", ""), "800");
  // Byte E9 is not valid UTF-8, so it is decoded as Windows-1252 and gives "é".
  EXPECT_EQ(ini.ReadString("Main", "Name", ""), QString::fromUtf8("café"));
  EXPECT_EQ(ini.ReadString("Main", "Hidden", "none"), "none");
  // When a key repeats, the first copy wins, even across a second section with the same name.
  EXPECT_EQ(ini.ReadString("Main", "Dup", ""), "first");
  // Keys of the later "[main]" are visible through "Main", because sections with the same name
  // merge.
  EXPECT_EQ(ini.ReadString("Main", "OnlyInSecond", ""), "yes");
  // A key that comes before any header cannot be reached, not even with an empty section name.
  EXPECT_EQ(ini.ReadString("", "key", "unreached"), "unreached");
  // Both "Main" sections are merged here. "Dup" is listed once, and comment and malformed lines
  // are left out.
  EXPECT_EQ(ini.ReadSection("main"), QStringList({"Width", "Name", "Dup", "OnlyInSecond"}));
  // Each section is listed once, with the spelling of its first header.
  EXPECT_EQ(ini.ReadSections(), QStringList({"Main", "Other"}));
  EXPECT_EQ(ini.ReadSectionValues("Other"), QStringList({"x=1"}));
  EXPECT_TRUE(ini.SectionExists("OTHER"));
  EXPECT_FALSE(ini.ValueExists("Other", "y"));
  EXPECT_EQ(ini.malformedLineCount(), 2);  // the key before any section, "garbage"
  // Line numbers start at 1, and the stray key is on the first line.
  EXPECT_EQ(ini.firstMalformedLine(), 1);
  EXPECT_FALSE(ini.readFailed());
}

TEST(IniFile, NumbersAndBooleans) {
  struct Row {
    const char* stored;
    int asInteger;  // default is -99
    bool asBool;    // default is false
  };
  // Hex is accepted with "0x" or "$" and taken as 32 bits, so "$FFFFFFFF" gives -1. Out-of-range,
  // trailing or fractional text falls back to the default. ReadBool gives true for any nonzero
  // integer and the default when the text does not parse.
  const Row rows[] = {
      {"42", 42, true},
      {"-7", -7, true},
      {"+5", 5, true},
      {" 12 ", 12, true},
      {"0x1F", 31, true},
      {"$ff", 255, true},
      {"$FFFFFFFF", -1, true},
      {"0", 0, false},
      {"2", 2, true},
      {"abc", -99, false},
      {"", -99, false},
      {"12abc", -99, false},
      {"2147483647", 2147483647, true},
      {"2147483648", -99, false},
      {"-2147483648", -2147483647 - 1, true},
      {"$80000000", -2147483647 - 1, true},
      {"-$80000000", -99, false},  // former bug: negating the smallest int (UBSan)
      {"-$7FFFFFFF", -2147483647, true},
      {"1.5", -99, false},
      {"yes", -99, false},
  };
  const QString path = iniPath();
  // Each row is stored as key "k<index>" in one section [N], so row i is read back under the same
  // name.
  QByteArray file = "[N]\n";
  for (size_t i = 0; i < std::size(rows); ++i)
    file += "k" + QByteArray::number(qulonglong(i)) + "=" + rows[i].stored + "\n";
  test::writeAll(path, file);
  TIniFile ini(path);
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].stored);
    const QString key = "k" + QString::number(i);
    EXPECT_EQ(ini.ReadInteger("N", key, -99), rows[i].asInteger);
    EXPECT_EQ(ini.ReadBool("N", key, false), rows[i].asBool);
  }
  // An absent key returns the default as given for both reads.
  EXPECT_EQ(ini.ReadInteger("N", "absent", 800), 800);
  EXPECT_TRUE(ini.ReadBool("N", "absent", true));

  ini.WriteFloat("N", "f", 1234.5);
  ini.WriteBool("N", "b", false);
  // Fresh objects read the file, which proves the values reached disk. False is stored as "0".
  EXPECT_DOUBLE_EQ(TIniFile(path).ReadFloat("N", "f", 0), 1234.5);
  EXPECT_EQ(TIniFile(path).ReadRaw("N", "b", "?"), "0");
  EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "k0", 0), 42.0);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "k9", -1), -1);  // "abc"
}

TEST(IniFile, Utf16FileReadAndWrittenInItsEncoding) {
  const QString path = iniPath();
  // FF FE is the UTF-16 little-endian byte-order mark.
  QByteArray bytes("\xFF\xFE", 2);
  // Appends the two bytes of each QChar as they lie in memory.
  for (const QChar c : QString::fromUtf8("[S]\r\nk=Ärger 漢字\r\n"))
    bytes += QByteArray(reinterpret_cast<const char*>(&c), 2);
  test::writeAll(path, bytes);
  TIniFile ini(path);
  // The object recognises UTF-16LE from the byte-order mark.
  EXPECT_EQ(ini.encoding(), TIniFile::Encoding::Utf16LE);
  EXPECT_EQ(ini.ReadString("S", "k", ""), QString::fromUtf8("Ärger 漢字"));
  ini.WriteString("S", "n", QString::fromUtf8("ü"));
  const QByteArray after = test::readAll(path);
  // The original bytes must stay untouched. The new line is appended after them in UTF-16LE:
  // "n=ü\r\n" takes two bytes per character, and "ü" is FC 00.
  ASSERT_TRUE(after.startsWith(bytes));
  EXPECT_EQ(after.mid(bytes.size()), QByteArray("n\0=\0\xFC\0\r\0\n\0", 10));
}

TEST(IniFile, ObjectsOnOneFileDoNotUndoEachOther) {
  const QString path = iniPath();
  TIniFile first(path);
  TIniFile second(path);
  // Each object must pick up the other's changes before it writes. Otherwise the write of "c"
  // would drop "b".
  first.WriteString("S", "a", "1");
  second.WriteString("S", "b", "2");
  first.WriteString("S", "c", "3");
  EXPECT_EQ(test::readAll(path), "[S]\r\na=1\r\nb=2\r\nc=3\r\n");
  // "second" sees "c" even though "first" wrote it.
  EXPECT_EQ(second.ReadString("S", "c", ""), "3");
}

TEST(IniFile, SnapshotWritesOnlyOnUpdateFile) {
  const QString path = iniPath();
  TIniFile ini(path);
  // Writes now stay in memory, so the file is not even created until UpdateFile.
  ini.setAutoFlush(false);
  ini.WriteString("S", "a", "1");
  ini.WriteString("S", "b", "2");
  EXPECT_FALSE(QFileInfo::exists(path));
  ini.UpdateFile();
  EXPECT_EQ(test::readAll(path), "[S]\r\na=1\r\nb=2\r\n");
}

TEST(IniFile, WriteFailuresAreReportedAndLoseNothing) {
  const QString folder = test::freshFolder("ini-fail");
  const QString missingFolder = folder + "/no such folder/settings.ini";
  // The parent folder does not exist, so the first write fails and reports the path.
  TIniFile ini(missingFolder);
  try {
    ini.WriteString("S", "k", "v");
    FAIL() << "no error";
  } catch (const IniFileError& e) {
    EXPECT_EQ(QString::fromStdString(e.what()), "Unable to write to " + missingFolder);
  }

  // A path that cannot be read (here a folder) reads as empty and is never overwritten.
  const QString unreadable = folder + "/unreadable.ini";
  // A folder sits where the file should be, so reading fails.
  QDir().mkpath(unreadable);
  TIniFile bad(unreadable);
  EXPECT_TRUE(bad.readFailed());
  EXPECT_EQ(bad.ReadString("S", "k", "default"), "default");
  // After a failed read, writing is refused, so unread content is never overwritten. The folder
  // stays as it was.
  EXPECT_THROW(bad.WriteString("S", "k", "v"), IniFileError);
  EXPECT_TRUE(QFileInfo(unreadable).isDir());
}

// The program's written files must read back the same in Python's configparser.
TEST(IniFile, WrittenFileReadsBackInConfigParser) {
  const QString python = QStandardPaths::findExecutable("python3");
  if (python.isEmpty()) GTEST_SKIP() << "python3 not installed";
  const QString path = iniPath();
  // Width and width are duplicates. Writing WIDTH must remove the second copy, so configparser
  // sees a single width of 1024.
  test::writeAll(path, "; user comment\r\n[Main]\r\nWidth=800\r\nwidth=900\r\n\r\n[Paths]\r\n");
  {
    TIniFile ini(path);
    ini.WriteInteger("MAIN", "WIDTH", 1024);
    // The "%" needs interpolation=None in the script. The value is stored as raw UTF-8 bytes.
    ini.WriteRaw("Paths", "Folder", QString::fromUtf8("/home/ü/projets 100%").toUtf8());
    // configparser splits the line at the first "=", so the "=" inside the value survives.
    ini.WriteString("New Section", "Temporary folder", "/tmp/x=y");
    ini.WriteBool("Main", "Display Startup", true);
  }
  QProcess p;
  p.start(python, {"-c",
                   "import configparser,sys\n"
                   "c=configparser.ConfigParser(interpolation=None,strict=False)\n"
                   "c.read(sys.argv[1],encoding='utf-8')\n"
                   "for s in c.sections():\n"
                   "  for k,v in c.items(s): print(s+'|'+k+'|'+v)\n",
                   path});
  // Waits up to 30 seconds for the script to finish.
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  // configparser lowercases keys but keeps section names as written. "Display Startup" is expected
  // after width in Main.
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8("Main|width|1024\n"
                              "Main|display startup|1\n"
                              "Paths|folder|/home/ü/projets 100%\n"
                              "New Section|temporary folder|/tmp/x=y\n"));
}

// The index that makes reads cost no pass over the file follows every kind of write: a key
// added to an early section moves every later line, a later duplicate of a key goes when the
// key is written, an erased section takes its keys along.
TEST(IniFile, ReadsFollowEveryWrite) {
  const QString path = iniPath();
  test::writeAll(path, "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\nB=dup\r\n[a]\r\nlate=3\r\na=again\r\n");
  // Runs the same steps twice, once writing through to disk on each call and once deferring every
  // write to UpdateFile.
  for (bool flush : {true, false}) {
    SCOPED_TRACE(flush);
    test::writeAll(path, "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\nB=dup\r\n[a]\r\nlate=3\r\na=again\r\n");
    TIniFile ini(path);
    ini.setAutoFlush(flush);
    EXPECT_EQ(ini.ReadSections(), QStringList({"A", "B"}));
    // The later "[a]" merges into "A", so its key "late" is listed and readable.
    EXPECT_EQ(ini.ReadSection("a"), QStringList({"a", "late"}));
    EXPECT_EQ(ini.ReadString("A", "late", "?"), "3");
    // The fifty new keys shift every line after them, and the reads that follow must still find B
    // and the late "[a]" section.
    for (int i = 0; i < 50; ++i) ini.WriteInteger("A", QStringLiteral("n%1").arg(i), i);
    EXPECT_EQ(ini.ReadString("B", "b", "?"), "2");
    EXPECT_EQ(ini.ReadString("a", "late", "?"), "3");
    EXPECT_EQ(ini.ReadInteger("A", "n49", -1), 49);
    // Writing b also removes the later "B=dup", so only one key is left in B.
    ini.WriteString("B", "b", "3");
    EXPECT_EQ(ini.ReadSection("B"), QStringList({"b"}));
    ini.WriteString("C", "c", "new");
    EXPECT_EQ(ini.ReadSections(), QStringList({"A", "B", "C"}));
    ini.EraseSection("B");
    EXPECT_EQ(ini.ReadString("B", "b", "gone"), "gone");
    EXPECT_EQ(ini.ReadString("C", "c", "?"), "new");
    // Removes both "a=1" and "a=again", but "late" in the same merged section stays.
    ini.DeleteKey("A", "a");
    EXPECT_EQ(ini.ReadString("A", "a", "gone"), "gone");
    EXPECT_EQ(ini.ReadString("A", "late", "?"), "3");
    // In the deferred run, nothing reaches disk until this call.
    ini.UpdateFile();
    TIniFile again(path);
    // 51 keys: the fifty n keys plus "late".
    EXPECT_EQ(again.ReadSection("A").size(), 51);
    EXPECT_EQ(again.ReadInteger("A", "n0", -1), 0);
    EXPECT_EQ(again.ReadString("C", "c", "?"), "new");
  }
}
