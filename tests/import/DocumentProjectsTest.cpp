/*
 * Tests building and extending projects from document files. A FakeLibrary hands the import code a
 * fixed list of files. The DocumentProjects fixture answers the option and variable dialogs
 * through hooks, using whatever choice and targets the test set, so CreateProjectFromDocuments and
 * AddDocumentsToProject run without a person. Results are read back from DM().Table1, the value
 * labels, the project settings and the messages the scripted interaction recorded. FindCommonRoot,
 * RelativeFolder and LongestFileNameLength are checked on their own first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTextDocument>

#include "../data/PackageTestSupport.h"
#include "data/Variables.h"
#include "import/DocumentLoader.h"
#include "import/DocumentProjects.h"
#include "import/ImportLibrary.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

// Only the document list is overridden; choose() installs an instance so the import code reads
// these paths as the user's selection.
class FakeLibrary final : public ImportLibrary {
 public:
  explicit FakeLibrary(QStringList files) : files_(std::move(files)) {}
  QStringList twData_GetListOfDocuments() override { return files_; }

 private:
  QStringList files_;
};

// Cases of the open project: the named fields as text, one row per case.
std::vector<QStringList> openCases(const QStringList& fields) {
  std::vector<QStringList> out;
  XbaseTable& t = DM().Table1;
  // Walks from first to eof, so rows come in table order; fieldIndexOrThrow makes a missing field
  // fail the test instead of reading a wrong column.
  for (t.first(); !t.eof(); t.next()) {
    QStringList row;
    for (const QString& f : fields) row << t.asString(t.fieldIndexOrThrow(f));
    out.push_back(row);
  }
  return out;
}

class DocumentProjects : public test::PackageFixture {
 protected:
  void SetUp() override {
    PackageFixture::SetUp();
    // A zero retry delay keeps files that fail from slowing the run.
    documentProjectState().RetryDelayMs = 0;
    // Both hooks copy the fixture's members only when called, so a test may set choice and targets
    // any time before the import runs; returning true accepts the dialog.
    documentProjectHooks().ImportOptions = [this](const QStringList&, DocumentProjectChoice& c) {
      c = choice;
      return true;
    };
    documentProjectHooks().SelectVariables = [this](DocumentTargets& t) {
      t = targets;
      return true;
    };
    // Import options are reset so settings left by one test cannot reach the next.
    documentImportOptions() = {};
  }
  void TearDown() override {
    // The library and the hooks are dropped before the base teardown, since the hooks capture this
    // fixture and must not outlive it.
    installImportLibrary(nullptr);
    documentProjectHooks() = {};
    PackageFixture::TearDown();
  }
  void choose(const QStringList& files) {
    installImportLibrary(std::make_unique<FakeLibrary>(files));
  }

  DocumentProjectChoice choice;
  DocumentTargets targets;
};

}  // namespace

TEST(CommonRoot, FoldersRelativeToTheDeepestCommonFolder) {
  struct Row {
    const char* name;
    QStringList files;
    QString root;
    QStringList relative;
  };
  // In the fourth row a file lying directly in /data moves the root up to "/", and the relative
  // folders become full paths ending in a slash.
  const Row rows[] = {
      {"two subfolders", {"/data/A/x.txt", "/data/B/y.txt"}, "/data/", {"A", "B"}},
      {"nested", {"/data/A/B/x.txt", "/data/A/y/z.txt"}, "/data/A/", {"B", "y"}},
      {"names sharing a beginning", {"/data/Ab/x.txt", "/data/Ac/y.txt"}, "/data/", {"Ab", "Ac"}},
      {"a file in the root moves it up",
       {"/data/A/x.txt", "/data/B/y.txt", "/data/z.txt"},
       "/",
       {"/data/A/", "/data/B/", "/data/"}},
      {"one file", {"/home/u/docs/a.txt"}, "/home/u/", {"docs"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString root = FindCommonRoot(row.files);
    EXPECT_EQ(root, row.root);
    QStringList relative;
    for (const QString& f : row.files) relative << RelativeFolder(f, root);
    EXPECT_EQ(relative, row.relative);
  }
  // "a-rather-long-name.txt" has 22 characters; the single short name b.txt still yields 10.
  EXPECT_EQ(LongestFileNameLength({"/a/b.txt", "/a/a-rather-long-name.txt"}), 22);
  EXPECT_EQ(LongestFileNameLength({"/a/b.txt"}), 10);
}

TEST_F(DocumentProjects, NewProjectFromAFolderWithFailuresListed) {
  const QString docs = root + "/docs";
  QDir().mkpath(docs + "/A");
  QDir().mkpath(docs + "/B");
  test::writeAll(docs + "/A/one.txt", "first document");
  test::writeAll(docs + "/A/two.rtf", "{\\rtf1\\ansi second {\\b bold}}");
  test::writeAll(docs + "/B/three.txt", "third document");
  test::writeAll(docs + "/B/picture.png", "\x89PNG");
  test::writeAll(docs + "/B/broken.pdf", "%PDF-1.4 truncated");
  // All five files across both subfolders are offered; the picture and the broken PDF must end up
  // in the failure message, not as cases.
  choose(ListDocumentsInFolder(docs));
  choice.importLocation = true;
  choice.importModified = true;
  ui->files = {root + "/fromdocs.tprj"};

  ASSERT_TRUE(CreateProjectFromDocuments());
  EXPECT_EQ(projectState().ProjectFileName, root + "/fromdocs.tprj");
  const std::vector<QStringList> cases = openCases({"FILE", "FOLDER"});
  // FOLDER holds codes numbered by subfolder, A as 1 and B as 2, and the label under code 2 is the
  // folder's name.
  EXPECT_EQ(cases, (std::vector<QStringList>{{"one", "1"}, {"two", "1"}, {"three", "2"}}));
  XbaseTable& t = DM().Table1;
  t.first();
  EXPECT_EQ(t.asString(t.fieldIndexOrThrow(u"DOCUMENT")),
            "first document");  // plain kinds stay plain
  t.next();
  // The RTF file keeps its RTF source in DOCUMENT, just as plain text stays plain.
  EXPECT_TRUE(t.asString(t.fieldIndexOrThrow(u"DOCUMENT")).startsWith("{\\rtf1"));
  // Only the modification date was asked for, so MODIFIED exists and CREATED does not.
  EXPECT_GE(t.fieldIndex(u"MODIFIED"), 0);
  EXPECT_LT(t.fieldIndex(u"CREATED"), 0);
  EXPECT_EQ(GetValueLabelByName("FOLDER", "2", false), "B");
  EXPECT_EQ(ReadProjectString("OPTIONS", "DOCUMENTS LOCATION"), docs + "/");
  // The settings layer gives values without the TABs around them.
  EXPECT_EQ(ReadProjectString("MONITOR", "Fields"), "FILE\tDOCUMENT\tFOLDER");
  EXPECT_EQ(ReadProjectString("OPTIONS", "Description"), "{FILE}");
  const QStringList messages = ui->texts("message");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("The following 2 file(s) could not be imported:"));
  EXPECT_TRUE(messages[0].contains("broken.pdf (is not a readable PDF file)"));
  EXPECT_TRUE(messages[0].contains("picture.png (a picture is not a document)"));
  // The import's temporary files must all be gone once the project is made.
  EXPECT_TRUE(QDir(programFolders().WorkHLDTempFolder).entryList(QDir::Files).isEmpty());
}

TEST_F(DocumentProjects, StopKeepsTheCasesSoFarAndPicturesAloneMakeNoProject) {
  const QString docs = root + "/many";
  QDir().mkpath(docs);
  QStringList files;
  for (int i = 1; i <= 6; ++i) {
    files << docs + QStringLiteral("/d%1.txt").arg(i);
    test::writeAll(files.back(), QByteArray("document ") + QByteArray::number(i));
  }
  choose(files);
  ui->files = {root + "/stopped.tprj"};
  // The scripted interaction stops after three events: the cases imported so far are kept and the
  // call still succeeds. That stop is why stopFlag() is cleared afterwards.
  ui->stopAfterEvents = 3;
  ASSERT_TRUE(CreateProjectFromDocuments());
  EXPECT_EQ(openCases({"FILE"}), (std::vector<QStringList>{{"d1"}, {"d2"}, {"d3"}}));
  ui->stopAfterEvents = -1;
  stopFlag() = false;

  // Only pictures are offered, and these files are never even written; the call must fail without
  // creating the project file.
  choose({docs + "/a.jpg", docs + "/b.png"});
  ui->files = {root + "/pictures.tprj"};
  EXPECT_FALSE(CreateProjectFromDocuments());
  EXPECT_FALSE(QFileInfo::exists(root + "/pictures.tprj"));
}

TEST_F(DocumentProjects, AddingDocumentsWithRetriesAndLabels) {
  CreateProjectPackage(root + "/base.tprj", test::sampleProject());
  ASSERT_TRUE(OpenTheFile(root + "/base.tprj", false));
  const QString docs = root + "/add";
  QDir().mkpath(docs + "/x");
  test::writeAll(docs + "/x/new one.txt", "added text");
  // An empty file is expected to be listed as having no text, so only one document is added.
  test::writeAll(docs + "/gone.txt", "");
  choose({docs + "/x/new one.txt", docs + "/gone.txt"});
  targets.fileNameVariable = "AGE";  // an integer variable receives label codes
  targets.documentVariable = "TEXT";
  ASSERT_TRUE(AddDocumentsToProject());
  EXPECT_EQ(LastAddedDocumentCount(), 1);
  XbaseTable& t = DM().Table1;
  t.last();
  // Unlike a new project, where plain text stays plain, text added to an existing project is
  // stored as RTF.
  EXPECT_TRUE(t.asString(t.fieldIndexOrThrow(u"TEXT")).startsWith("{\\rtf1"));
  const QString code = t.asString(t.fieldIndexOrThrow(u"AGE"));
  // The label under the stored code is the file name without its folder or extension.
  EXPECT_EQ(GetValueLabelByName("AGE", code, false), "new one");
  ASSERT_EQ(ui->texts("message").size(), 1);
  EXPECT_TRUE(ui->texts("message")[0].contains("gone.txt (no text)"));

  // A project without a document variable refuses documents.
  ui->clear();
  // A project whose only field is NAME has no document variable, so adding must fail with exactly
  // this one message.
  NewProjectDefinition plain;
  plain.fields = {{"NAME", "NVARCHAR", 20, 0, ""}};
  CreateProjectPackage(root + "/plain.tprj", plain);
  ASSERT_TRUE(OpenTheFile(root + "/plain.tprj", false));
  EXPECT_FALSE(AddDocumentsToProject());
  EXPECT_EQ(ui->texts("message"),
            QStringList{"No document variable in the current project. Cannot import documents!"});
}
