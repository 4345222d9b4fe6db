/*
 * Tests for the zip helpers. Archives are built entry by entry with libzip, so the tests can
 * include members the helpers must refuse: names that climb out of the target, absolute names and
 * symbolic links. Each test starts from a fresh folder from the test environment, extracts or
 * stores files, and then compares the resulting file tree with the counters and refused names in
 * the result structure. The limits test changes the process-wide zipLimits() and puts the saved
 * values back through a scope guard, so later tests run with the limits as they were.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <functional>

#include "TestEnv.h"
#include "platform/Zip.h"

using namespace vx;

namespace {

// One entry to build. A name ending in '/' becomes a directory entry, and `link` marks the entry
// as a Unix symbolic link whose target is `content`.
struct Member {
  QByteArray name;
  QByteArray content;
  bool link = false;
};

// Archives are built with libzip directly, so that unsafe members can be made.
void makeArchive(const QString& path, const std::vector<Member>& members) {
  int error = 0;
  // ZIP_TRUNCATE replaces any file already at `path` instead of adding to it, so each call yields
  // exactly the listed members.
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(za, nullptr);
  for (const Member& m : members) {
    // libzip keeps the pointer until zip_close; the members outlive it.
    zip_source_t* src = zip_source_buffer(za, m.content.constData(), m.content.size(), 0);
    // Directory entries take no data source, so the buffer source made for them is freed on the
    // next line. For file entries, libzip takes ownership of the source once the add succeeds.
    const zip_int64_t index = m.name.endsWith('/') ? zip_dir_add(za, m.name.constData(), 0)
                                                   : zip_file_add(za, m.name.constData(), src, 0);
    if (m.name.endsWith('/')) zip_source_free(src);
    ASSERT_GE(index, 0) << m.name.constData();
    // The upper 16 bits of the external attributes hold the Unix mode, so S_IFLNK with 0777 makes
    // readers see a symbolic link.
    if (m.link)
      zip_file_set_external_attributes(za, index, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
  }
  // Nothing reaches the disk until zip_close, which is why the member buffers must still be alive
  // at this point.
  ASSERT_EQ(zip_close(za), 0);
}

// Lists every file below `folder`, including hidden and system ones, as sorted relative paths.
// Sorting makes the comparison independent of directory order, and directories themselves are not
// listed.
QStringList filesUnder(const QString& folder) {
  QStringList out;
  QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) out.append(QDir(folder).relativeFilePath(it.next()));
  out.sort();
  return out;
}

}  // namespace

// Only good.txt and sub/ok.txt fall inside the target. The other four members are refused and
// reported in archive order, and `ok` is false even though the safe members were written.
TEST(Zip, UnsafeMembersAreRefusedAndNothingLeavesTheTarget) {
  const QString root = test::freshFolder("zip-unsafe");
  const QString archive = root + "/evil.zip";
  const std::vector<Member> members = {
      {"good.txt", "fine"},   {"../escaped.txt", "x"},       {"sub/../../escaped2.txt", "x"},
      {"/absolute.txt", "x"}, {"link", "/etc/passwd", true}, {"sub/ok.txt", "fine too"},
  };
  makeArchive(archive, members);
  const QString target = root + "/out";
  const ZipExtractResult r = ExtractZip(archive, target, "", ZipOverwrite::Always, true);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.extracted, 2);
  EXPECT_EQ(r.refused,
            QStringList({"../escaped.txt", "sub/../../escaped2.txt", "/absolute.txt", "link"}));
  // Listing `root` rather than `target` shows that no escaped file landed beside `out`.
  EXPECT_EQ(filesUnder(root), QStringList({"evil.zip", "out/good.txt", "out/sub/ok.txt"}));
  // The link member must not become a symbolic link, whatever was written in its place.
  EXPECT_FALSE(QFileInfo(target + "/link").isSymLink());
}

TEST(Zip, MasksPathsAndOverwriteModes) {
  const QString root = test::freshFolder("zip-modes");
  const QString archive = root + "/data.zip";
  makeArchive(archive, {{"Models/", ""},
                        {"Models/64 Languages.VCLAS", "new model"},
                        {"Dictionaries/Amharic.stop", "new stop"},
                        {"readme.txt", "new readme"}});
  // "Models/" is a directory entry, so four entries count as 3 files.
  EXPECT_EQ(ZipFileCount(archive), 3);

  // Flat extraction by a mask that ignores case.
  const QString flat = root + "/flat";
  ZipExtractResult r = ExtractZip(archive, flat, "*.vclas", ZipOverwrite::Always, false);
  EXPECT_TRUE(r.ok);
  // The VCLAS member lands directly in `flat` without its Models folder, and the lowercase mask
  // still matched it.
  EXPECT_EQ(filesUnder(flat), QStringList({"64 Languages.VCLAS"}));

  // Never: files that exist are kept, the rest extracted with their folders.
  const QString kept = root + "/kept";
  test::writeAll(kept + "/readme.txt", "user's own");
  r = ExtractZip(archive, kept, "", ZipOverwrite::Never, true);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.kept, 1);
  // readme.txt is kept, so only the model and the stop file count as extracted.
  EXPECT_EQ(r.extracted, 2);
  EXPECT_EQ(test::readAll(kept + "/readme.txt"), "user's own");
  EXPECT_EQ(test::readAll(kept + "/Dictionaries/Amharic.stop"), "new stop");

  // UnzipFiles: overwrite chooses without paths; with paths files are replaced.
  EXPECT_TRUE(UnzipFiles(archive, kept, "readme.txt", "", false, false));
  // With the first flag false, the readme that exists is left as the user wrote it.
  EXPECT_EQ(test::readAll(kept + "/readme.txt"), "user's own");
  EXPECT_TRUE(UnzipFiles(archive, kept, "readme.txt", "", true, false));
  EXPECT_EQ(test::readAll(kept + "/readme.txt"), "new readme");

  // A missing archive does nothing at all.
  EXPECT_FALSE(UnzipFiles(root + "/missing.zip", root + "/never", "", "", true, true));
  // A missing archive creates no target folder through UnzipFiles. UnzipResource, checked next,
  // reports failure but leaves its target folder created.
  EXPECT_FALSE(QFileInfo::exists(root + "/never"));
  EXPECT_FALSE(UnzipResource(root + "/missing.zip", root + "/made", ""));
  EXPECT_TRUE(QFileInfo(root + "/made").isDir());
}

TEST(Zip, ZipFilesReportsTheRealResult) {
  const QString root = test::freshFolder("zip-add");
  test::writeAll(root + "/src/a.vpj", "first");
  test::writeAll(root + "/src/B.VPJ", "second");
  test::writeAll(root + "/src/c.txt", "other");
  const QString archive = root + "/package.zip";

  EXPECT_TRUE(ZipFiles(archive, root + "/src/*.vpj"));
  QStringList names = ZipMemberNames(archive);
  names.sort();
  // The mask matched "B.VPJ" too, so matching ignores case, and members are stored under bare file
  // names.
  EXPECT_EQ(names, QStringList({"B.VPJ", "a.vpj"}));  // no folders stored

  // A member of the same name is replaced.
  test::writeAll(root + "/src/a.vpj", "changed");
  EXPECT_TRUE(ZipFiles(archive, root + "/src/a.vpj"));
  // Storing a.vpj again replaces its member, so the count stays at 2.
  EXPECT_EQ(ZipMemberNames(archive).size(), 2);
  const QString out = root + "/out";
  // The mask "A.VPJ" picks the member "a.vpj", and the extracted file keeps its stored name.
  ASSERT_TRUE(ExtractZip(archive, out, "A.VPJ", ZipOverwrite::Always, false).ok);
  EXPECT_EQ(test::readAll(out + "/a.vpj"), "changed");

  EXPECT_FALSE(ZipFiles(archive, root + "/src/*.none"));  // nothing to store
  EXPECT_FALSE(ZipFiles(root + "/no such folder/x.zip", root + "/src/*.vpj"));
  // A file that is not an archive is neither used nor damaged.
  test::writeAll(root + "/notes.zip", "not a zip");
  EXPECT_FALSE(ZipFiles(root + "/notes.zip", root + "/src/*.vpj"));
  EXPECT_EQ(test::readAll(root + "/notes.zip"), "not a zip");
  // A file that is not an archive counts as -1 members.
  EXPECT_EQ(ZipFileCount(root + "/notes.zip"), -1);
}

// Former bug: every member was written whatever its size, so a 1 MB package could fill
// gigabytes. The limits refuse the archive whole, before anything is written.
TEST(Zip, SizeRatioAndFreeSpaceLimitsRefuseTheArchiveWhole) {
  const QString root = test::freshFolder("zip-limits");
  const QString archive = root + "/bomb.zip";
  const QByteArray zeros(2 << 20, '\0');  // 2 MiB that compress to a few KB
  QByteArray text;
  // A text member whose content varies, unlike the zero bytes.
  for (int i = 0; i < 40000; ++i) text += QByteArray::number(i * 7919 % 100003) + ' ';
  makeArchive(archive, {{"a.txt", "small"}, {"zeros.bin", zeros}, {"text.txt", text}});

  const ZipLimits saved = zipLimits();
  // The destructor restores the saved limits however the test ends, so a failed assertion cannot
  // leak changed limits.
  struct Restore {
    ZipLimits limits;
    ~Restore() { zipLimits() = limits; }
  } restore{saved};

  // Each case changes one limit. An empty message means the archive must extract fully; otherwise
  // the error must contain the message.
  const struct {
    const char* name;
    std::function<void(ZipLimits&)> set;
    const char* message;  // empty: extracted
  } cases[] = {
      {"defaults", [](ZipLimits&) {}, ""},
      {"member size", [](ZipLimits& l) { l.maxMemberSize = 1 << 20; }, "more than the limit"},
      {"ratio", [](ZipLimits& l) { l.ratioFloor = 1 << 20; }, "not a real one"},
      {"free space", [](ZipLimits& l) { l.reserve = qint64(1) << 60; }, "are free in"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting before each case keeps exactly one limit different from the saved ones.
    zipLimits() = saved;
    c.set(zipLimits());
    // A fresh target per case keeps files from earlier cases out of the listing.
    const QString target = test::freshFolder("zip-limits-out");
    const ZipExtractResult r = ExtractZip(archive, target, "", ZipOverwrite::Always, true);
    if (!*c.message) {
      EXPECT_TRUE(r.ok) << r.error.toStdString();
      EXPECT_EQ(filesUnder(target), QStringList({"a.txt", "text.txt", "zeros.bin"}));
      continue;
    }
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QLatin1String(c.message))) << r.error.toStdString();
    EXPECT_EQ(r.extracted, 0);
    // Refusing the whole archive means even the small a.txt is absent.
    EXPECT_EQ(filesUnder(target), QStringList());
  }
}
