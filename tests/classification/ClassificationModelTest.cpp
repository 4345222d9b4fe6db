// Published classification models: the model text of both classifiers, the
// archive and plain files read back by TVXModel (passwords, unsafe members, old
// members), section and header rules, the description and the classification
// of new texts against the window's own prediction.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "FakeClassificationSource.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "classification/ClassificationFrm.h"
#include "classification/ClassificationModel.h"
#include "classification/ClassifierText.h"
#include "classification/ClassifyFrm.h"
#include "classification/ModelApplication.h"
#include "data/DataModule.h"
#include "data/StataCases.h"
#include "data/StataObj2.h"
#include "data/Varorder.h"
#include "dictionaries/ModelArchive.h"
#include "platform/XbaseTable.h"
#include "platform/Zip.h"
#include "services/Folders.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

using test::FakeClassificationSource;

// A header line of 15 fields: case-sensitive option (character 12), accepted and
// embedded characters, version 7, dictionary version, stemmer 8.
const QString kHeader =
    QStringLiteral("sig\texcl.txt\t\t\t\tFFTFFFFFFFTT\t\t\tabc\x01-'\t\t7\tEnglish\tv1\t8\t");

QStringList categorization() {
  return {kHeader,
          "[SETTINGS]",
          "Categorization=test",
          QStringLiteral("Description=Two\u2020lines"),
          "[Exclusion list]",
          "THE",
          "A",
          "[Substitution list]",
          "colour\tcolor",
          "no tab here",
          "[Categorization list]",
          "FRUIT\tapple\t1",
          "[Rules]",
          "[Statistics]",
          "Cases\t12",
          "Words\t232",
          "Processed\t200",
          "[Inclusion list]",
          "apple\t1",
          "pear\t1",
          "plum\t1",
          "fig\t1"};
}

// Trains a classifier on the fake source in the window's order: data for GROUP, the case list, the
// method, three neighbours, one grid row optionally deselected, then learning.
struct Trained {
  FakeClassificationSource source;
  ClassificationState state;
  explicit Trained(int method, int unusedFeature = -1) {
    state.PrepareData(source, QStringLiteral("GROUP"));
    state.BuildCaseList(source);
    state.Options.Method = method;
    state.Options.Neighbours = 3;
    if (unusedFeature >= 0) state.Features.Grid.setSelected(unusedFeature, false);
    state.LearnBtnClick(source, 5);
  }
  // Builds what ClassifierModelText needs besides the state. The method text comes from Method,
  // with 0 for naive Bayes, and class labels come from the source's value labels. It also supplies
  // a data file whose folder the text drops, two document variables and a comma as decimal mark.
  ClassifierModelInput input() {
    ClassifierModelInput in;
    in.categorizationLines = categorization();
    in.methodText = state.Options.Method == 0 ? QStringLiteral("Naive Bayes")
                                              : QStringLiteral("K-Nearest Neighbor");
    in.neighboursText = QStringLiteral("3");
    for (const QString& v : state.ClassValues)
      in.classLabels.emplace_back(v, source.valueLabel({}, v));
    in.dataFile = QStringLiteral("/home/u/projects/HLDProj.dbf");
    in.documentVariables = {"TEXT", "TITLE"};
    in.decimal = QLatin1Char(',');
    return in;
  }
};

// Returns the index of an exact line, or -1 when absent, so order checks on a missing section
// fail.
qsizetype lineOf(const QStringList& lines, const QString& line) { return lines.indexOf(line); }

// The model text starts with the 22 categorization lines unchanged, followed by six settings
// lines, the labels and the attributes. Attribute lines follow the feature order and skip
// deselected features.
TEST(ClassificationModelText, SectionsOfBothClassifiers) {
  // "plum" is left out of the classifier.
  Trained nb(ClassificationOptions::NaiveBayes);
  const int plumRow = nb.state.Features.RowOfFeature(QStringLiteral("plum"));
  // Learning again after deselecting plum makes the classifier, and so the attribute section, drop
  // it.
  nb.state.Features.Grid.setSelected(plumRow, false);
  nb.state.Options.Weighting = 1;  // x IDF: a weight with decimals
  nb.state.LearnBtnClick(nb.source, 5);
  const QStringList text = ClassifierModelText(nb.state, nb.input());
  EXPECT_EQ(text.mid(0, 22), categorization());
  EXPECT_EQ(text.mid(22, 6), (QStringList{"[Classifier settings]", "Method\tNaive Bayes", "Data\t0",
                                          "Weight\t1", "NbKN\t3", "Uniform\tT"}));
  EXPECT_EQ(text.mid(28, 4), (QStringList{"[Labels]", "1\tLow", "2\tMid", "3\tHigh"}));
  ASSERT_EQ(text[32], QStringLiteral("[Attributes]"));
  // IDF of apple (6 of 12 cases): log10(12 / 6) + 1e-6 with a comma; plum has no line.
  EXPECT_TRUE(text[33].startsWith(QStringLiteral("apple\t0,30103"))) << text[33].toStdString();
  EXPECT_TRUE(text[34].startsWith(QStringLiteral("pear\t0,")));
  EXPECT_TRUE(text[35].startsWith(QStringLiteral("fig\t0,")));
  EXPECT_EQ(text[36], QStringLiteral("[Naive bayes]"));
  // In the first naive Bayes class line, field 3 as TabField counts it carries the class label,
  // Low for class 1.
  EXPECT_EQ(TabField(text[37], 3), QStringLiteral("Low"));  // classes carry their labels

  // For k-nearest neighbours the sections run Attributes, Database, Labels, then the KNN and
  // inverted indexes. Database holds only the data file's name, the tab-joined document variables
  // and the variable to predict. Attribute weights are 1 under the default weighting.
  Trained knn(ClassificationOptions::NearestNeighbours);
  const QStringList k = ClassifierModelText(knn.state, knn.input());
  const qsizetype attributes = lineOf(k, QStringLiteral("[Attributes]"));
  const qsizetype database = lineOf(k, QStringLiteral("[Database]"));
  const qsizetype labels = lineOf(k, QStringLiteral("[Labels]"));
  ASSERT_GT(attributes, 0);
  EXPECT_LT(attributes, database);
  EXPECT_LT(database, labels);
  EXPECT_EQ(k.mid(database + 1, 3), (QStringList{"HLDProj.dbf", "TEXT\tTITLE", "GROUP"}));
  EXPECT_EQ(k[attributes + 1], QStringLiteral("apple\t1"));
  EXPECT_GT(lineOf(k, QStringLiteral("[KNN INDEX]")), labels);
  EXPECT_GT(lineOf(k, QStringLiteral("[INVERTED INDEX]")),
            lineOf(k, QStringLiteral("[KNN INDEX]")));

  // Labels that repeat, or a text class without a label, are refused.
  ClassifierModelInput twice = knn.input();
  // Giving class 2 the label of class 1 makes two labels repeat.
  twice.classLabels[1].second = QStringLiteral("Low");
  EXPECT_THROW(ClassifierModelText(knn.state, twice), std::runtime_error);
  ClassifierModelInput unlabeled = knn.input();
  unlabeled.classLabels[0] = {QStringLiteral("A"), QString()};
  EXPECT_THROW(ClassifierModelText(knn.state, unlabeled), std::runtime_error);
  unlabeled.classLabels[0] = {QStringLiteral("1"), QString()};  // numeric: its own value
  EXPECT_TRUE(ClassifierModelText(knn.state, unlabeled).contains(QStringLiteral("1\t1")));
}

// One WriteClassifierModel call yields both base.vclass and base.vclas. Each must predict all 12
// fake cases exactly as the window's state does through the same categorizer. Header character 12,
// a T, gives CaseSensitive, and the four attributes are the four inclusion items.
TEST(ClassificationModelFile, ArchiveAndTextReadBackAndClassifyLikeTheWindow) {
  QTemporaryDir dir;
  const QString work = dir.filePath(QStringLiteral("work"));
  QDir().mkpath(work);
  for (int method : {ClassificationOptions::NaiveBayes, ClassificationOptions::NearestNeighbours}) {
    Trained t(method);
    const QStringList text = ClassifierModelText(t.state, t.input());
    const QString base = dir.filePath(QStringLiteral("model%1").arg(method));
    WriteClassifierModel(text, base, QStringLiteral("v1"), work);
    ASSERT_TRUE(QFileInfo::exists(base + QStringLiteral(".vclass")));
    ASSERT_TRUE(QFileInfo::exists(base + QStringLiteral(".vclas")));
    for (const QString& ext : {QStringLiteral(".vclas"), QStringLiteral(".vclass")}) {
      // Each extension is loaded by its own TVXModel sharing the work folder.
      TVXModel m;
      m.WorkFolder = work;
      m.LoadModel(base + ext);
      ASSERT_TRUE(m.Loaded) << ext.toStdString();
      EXPECT_EQ(m.ClassifierOptions.AttributeList.size(), 4);
      EXPECT_TRUE(m.Analysis.CaseSensitive);
      for (int i = 0; i < 12; ++i) {
        const QString doc = t.source.textOfCase(i);
        const QString expected = t.state.LabelOf(t.state.ClassifyTheText(t.source, doc).Class);
        // The lambda stands in for the dictionary engine: it returns the fake source's category
        // counts and sets the token total for the text.
        const QString got = m.ClassifyThisText(doc, [&t](const QString& s, double& tokens) {
          return t.source.categoriesOfText(s, tokens);
        });
        EXPECT_EQ(got, expected) << method << " case " << i;
      }
      // A text without any dictionary item gives no prediction.
      EXPECT_TRUE(m.ClassifyThisText(QStringLiteral("nothing here"), [&t](const QString& s,
                                                                          double& tokens) {
                     return t.source.categoriesOfText(s, tokens);
                   }).isEmpty());
    }
  }
  // Opened by 7z with the password.
  QProcess p;
  // The archive must also pass the 7z command-line integrity test ("t") with the model password,
  // which keeps it readable by standard tools. 7z must be on the PATH and gets 30 seconds.
  p.start(QStringLiteral("7z"),
          {QStringLiteral("t"), QStringLiteral("-pQ3hr_KWLMN:7T2R,Gxd-puYe=CVnqkwj8F"),
           dir.filePath(QStringLiteral("model0.vclas"))});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
}

// A model text is zipped beside a second member under five settings. Encryption with the current
// password, the older one or none loads, while a password that fits neither throws ModelLoadError
// naming the archive. Members named with ".." or an absolute path still let the model load, but
// are never extracted anywhere.
TEST(ClassificationModelFile, PasswordsAndUnsafeMembers) {
  QTemporaryDir dir;
  const QString work = dir.filePath(QStringLiteral("work"));
  QDir().mkpath(work);
  const QString textFile = dir.filePath(QStringLiteral("MODEL.TEXT"));
  QFile f(textFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  QStringList lines = categorization();
  lines << "[Classifier settings]"
        << "Method\tNaive Bayes"
        << "Data\t0"
        << "Weight\t0"
        << "NbKN\t3"
        << "Uniform\tT";
  // A UTF-8 byte-order mark and CRLF line ends are written, so the reader has to accept both.
  f.write(("\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n"))).toUtf8());
  f.close();
  const QString extra = dir.filePath(QStringLiteral("extra.txt"));
  QFile e(extra);
  ASSERT_TRUE(e.open(QIODevice::WriteOnly));
  e.write("x");
  e.close();

  struct Case {
    QByteArray password;
    QString memberName;
    bool loads;
  } cases[] = {
      {"H5w8D3", "extra.txt", true},                            // the older password
      {"", "extra.txt", true},                                  // not encrypted
      {"wrong", "extra.txt", false},                            // no password fits
      {"Q3hr_KWLMN:7T2R,Gxd-puYe=CVnqkwj8F", "../x", true},     // member escapes: refused
      {"Q3hr_KWLMN:7T2R,Gxd-puYe=CVnqkwj8F", "/tmp/abs", true}  // absolute name: refused
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString archive = dir.filePath(QStringLiteral("m%1.vclas").arg(n++));
    ZipWriteOptions o;
    o.aesPassword = c.password;
    WriteZipArchive(archive, {{QStringLiteral("MODEL.TEXT"), textFile}, {c.memberName, extra}}, o);
    TVXModel m;
    m.WorkFolder = work;
    // ADD_FAILURE is reached only if LoadModel returns instead of throwing.
    if (!c.loads) {
      try {
        m.LoadModel(archive);
        ADD_FAILURE() << c.password.constData();
      } catch (const ModelLoadError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QFileInfo(archive).fileName()));
      }
      continue;
    }
    m.LoadModel(archive);
    EXPECT_TRUE(m.Loaded);
    if (c.memberName == QLatin1String("extra.txt")) {
      // A plain member is extracted into the work folder and listed in ExtractedFiles.
      ASSERT_EQ(m.ExtractedFiles.size(), 1);
      EXPECT_TRUE(m.ExtractedFiles[0].startsWith(work + QLatin1Char('/')));
    } else {
      EXPECT_TRUE(m.ExtractedFiles.isEmpty());
      // None of the places the escaping names could reach may exist afterwards: the absolute path,
      // the archive folder and the work folder.
      EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/abs")));
      EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x"))));
      EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/x")));
    }
  }
}

// The member's modification time is set to an old date before zipping. The loader reads that time
// from the archive and lowers the header's version 7 to 6. Rezipping after setting the time to now
// gives 7 again on the same TVXModel.
TEST(ClassificationModelFile, MemberWrittenIn2014IsReadAsVersion6) {
  QTemporaryDir dir;
  const QString textFile = dir.filePath(QStringLiteral("MODEL.TEXT"));
  QFile f(textFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(("\xEF\xBB\xBF" + categorization().join(QStringLiteral("\r\n"))).toUtf8());
  f.close();
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(
      f.setFileTime(QDateTime(QDate(2014, 6, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
  f.close();
  const QString archive = dir.filePath(QStringLiteral("old.vclas"));
  WriteZipArchive(archive, {{QStringLiteral("MODEL.TEXT"), textFile}});
  // The member was stored as MODEL.TEXT but is looked up in lower case, so the lookup must ignore
  // case for the year check to pass.
  ASSERT_EQ(ZipMemberModified(archive, QStringLiteral("model.text")).date().year(), 2014);
  TVXModel m;
  m.LoadModel(archive);
  EXPECT_EQ(m.Analysis.VerbolexVersion, 6);
  // The same text in a new archive keeps its version.
  QFile g(textFile);
  ASSERT_TRUE(g.open(QIODevice::ReadWrite));
  ASSERT_TRUE(g.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
  g.close();
  WriteZipArchive(archive, {{QStringLiteral("MODEL.TEXT"), textFile}});
  m.LoadModel(archive);
  EXPECT_EQ(m.Analysis.VerbolexVersion, 7);
}

// ModelSection returns the lines after a section header up to the next line starting with "[", or
// to the end. With exact true the header line must equal the name; with false it need only start
// with it, so "[B] extra" matches only in prefix mode.
TEST(ClassificationModelText, SectionsHeaderFieldsAndDescription) {
  const QStringList lines = {"head", "[A]",       "1", "2",   "[B] extra",
                             "3",    "[A] again", "x", "[C]", "last"};
  EXPECT_EQ(ModelSection(lines, "[A]", true), (QStringList{"1", "2"}));
  EXPECT_EQ(ModelSection(lines, "[B]", false), (QStringList{"3"}));
  EXPECT_TRUE(ModelSection(lines, "[B]", true).isEmpty());
  EXPECT_EQ(ModelSection(lines, "[C]", true), (QStringList{"last"}));  // ends at the last line

  TVXModel m;
  QStringList text = categorization();
  // LoadModelText takes the lines and a file name, which appears in InfoStr and in error messages.
  m.LoadModelText(text, QStringLiteral("m.vclass"));
  EXPECT_TRUE(m.Loaded);
  EXPECT_EQ(m.Analysis.VerbolexVersion, 7);
  // The accepted-characters field holds two sets split at \x01.
  EXPECT_EQ(m.Analysis.ValidChars1, QStringLiteral("abc"));
  EXPECT_EQ(m.Analysis.ValidChars2, QStringLiteral("-'"));
  // isOverlap and ProcessNumeric come from option characters of the header line.
  EXPECT_TRUE(m.Analysis.isOverlap);
  EXPECT_TRUE(m.Analysis.ProcessNumeric);
  EXPECT_EQ(m.Analysis.StemmerIndex, 8);
  // TotalWords is read from the Words line of the statistics section.
  EXPECT_EQ(m.Analysis.TotalWords, 232);
  // Only the substitution with a tab is kept, yet InfoStr still counts two substitution lines.
  EXPECT_EQ(m.SubstitutionList, (QStringList{"colour\tcolor"}));
  // Categorization entries are stored as word, category and weight, so FRUIT's "apple 1" becomes
  // "apple\tFRUIT\t1". Each inclusion item is added mapped to itself with weight 1.
  EXPECT_EQ(m.CategorizationList, (QStringList{"apple\tFRUIT\t1", "apple\tapple\t1",
                                               "pear\tpear\t1", "plum\tplum\t1", "fig\tfig\t1"}));
  EXPECT_EQ(m.InfoStr.toStdString(), QStringLiteral("Filename:\tm.vclass\r\n\r\n"
                                                    "Preprocessing:\t<none>\r\n"
                                                    "Lemmatization:\t<none>\r\n"
                                                    "Excluded words:\t2\r\n"
                                                    "Substitutions: \t2\r\n"
                                                    "Categorization:\t1\r\n"
                                                    "Rules:\t0\r\n"
                                                    "Dictionary items:\t4\r\n\r\n"
                                                    "Classifier:\t<none>\r\n"
                                                    "Attributes:\t0\r\n"
                                                    "\r\n\r\nTwo\r\nlines")
                                         .toStdString());

  // Field 11 empty gives version 7; a 2014 member's "7" is read as 6.
  struct Case {
    QString field11;
    bool old;
    int version;
  } cases[] = {{"", false, 7},  {"x", false, 7}, {"0", false, 7},
               {"6", false, 6}, {"7", true, 6},  {"7", false, 7}};
  for (const Case& c : cases) {
    // Index 10 is the version field: empty, non-numeric or zero falls back to 7, "6" stays 6, and
    // with the old flag a "7" is read as 6.
    QStringList fields = kHeader.split(QLatin1Char('\t'));
    fields[10] = c.field11;
    text[0] = fields.join(QLatin1Char('\t'));
    // The same TVXModel is reloaded each time, so every load must set the version afresh.
    m.LoadModelText(text, QStringLiteral("m"), c.old);
    EXPECT_EQ(m.Analysis.VerbolexVersion, c.version) << c.field11.toStdString();
  }
  // An empty option field stops the load at step 4, naming the file.
  QStringList fields = kHeader.split(QLatin1Char('\t'));
  // Index 5 is the options field. Emptying it makes the load throw ModelLoadError and leaves
  // Loaded false.
  fields[5].clear();
  text[0] = fields.join(QLatin1Char('\t'));
  try {
    m.LoadModelText(text, QStringLiteral("bad.vclass"));
    ADD_FAILURE();
  } catch (const ModelLoadError& e) {
    EXPECT_TRUE(
        QString::fromUtf8(e.what()).contains(QStringLiteral("bad.vclass: Error on line #4")));
  }
  EXPECT_FALSE(m.Loaded);
}

// The lambda builds a two-class naive Bayes text for a given data type. Its attributes are apple
// with weight 0,5 (comma decimal) and pear with weight 2.
TEST(ClassificationModelText, ValuesOfANewTextPerDataType) {
  // Two attributes with weight 0.5 and 2, a naive Bayes of two classes.
  const auto model = [](int dataType) {
    QStringList t = categorization();
    t << "[Classifier settings]"
      << "Method\tNaive Bayes" << QStringLiteral("Data\t%1").arg(dataType) << "Weight\t2"
      << "NbKN\t3"
      << "Uniform\tT"
      << "[Labels]"
      << "1\tLow"
      << "2\tHigh"
      << "[Attributes]"
      << "apple\t0,5"
      << "pear\t2"
      << "[Naive bayes]"
      << "1\t2\tLow"
      << "\t3\t1"
      << "2\t2\tHigh"
      << "\t1\t3";
    return t;
  };
  // Reports 10 tokens with apple 2 and kiwi 2; kiwi is not an attribute of the model.
  const TVXModel::Categorizer categorize = [](const QString&, double& tokens) {
    tokens = 10;
    return std::vector<std::pair<QString, double>>{{"apple", 2}, {"kiwi", 2}};
  };
  // B holds the new text's attribute values in attribute order. For apple (count 2, weight 0.5),
  // frequency gives log10(2 + 1) × 0.5 ≈ 0.2386, and share of words gives log10(2 / 10 × 10 + 1),
  // the same value. Share of keywords divides by the 4 counted items (apple 2 plus kiwi 2), giving
  // log10(6) × 0.5 ≈ 0.389.
  struct Case {
    int dataType;
    double apple;
  } cases[] = {
      {0, 1 * 0.5},                              // occurrence
      {1, std::log10(3.0) * 0.5},                // frequency
      {2, std::log10(2.0 / 10 * 10 + 1) * 0.5},  // share of the words
      {3, std::log10(2.0 / 4 * 10 + 1) * 0.5},   // share of the 4 keywords
  };
  for (const Case& c : cases) {
    TVXModel m;
    m.LoadModelText(model(c.dataType), QStringLiteral("m"));
    ASSERT_TRUE(m.Loaded);
    EXPECT_FALSE(m.ClassifyThisText(QStringLiteral("x"), categorize).isEmpty());
    EXPECT_NEAR(m.B[0], c.apple, 1e-12) << c.dataType;
    // Pear does not occur in the text, so its value is 0.
    EXPECT_EQ(m.B[1], 0.0);
    // GetLabel maps a class code to its label and returns an unknown code unchanged.
    EXPECT_EQ(m.GetLabel(QStringLiteral("2")), QStringLiteral("High"));
    EXPECT_EQ(m.GetLabel(QStringLiteral("9")), QStringLiteral("9"));
  }
  // No dictionary item of the model: no prediction.
  TVXModel m;
  m.LoadModelText(model(1), QStringLiteral("m"));
  EXPECT_TRUE(m.ClassifyThisText(QStringLiteral("x"), [](const QString&, double& tokens) {
                 tokens = 3;
                 return std::vector<std::pair<QString, double>>{{"kiwi", 1}};
               }).isEmpty());
}

// The hooks are process-wide and restored at the end. Without the categorizationInfo hook the
// Export button is hidden; with it, Export stays disabled after Run until Learn. Publishing takes
// a file name and a description from the scripted interaction and writes .vclass and .vclas. The
// description lands both in the model and at the end of InfoStr.
TEST(ClassificationWindow, PublishOffscreen) {
  FakeClassificationSource source;
  ClassificationHooks& h = classificationHooks();
  const ClassificationHooks saved = h;
  h = ClassificationHooks{};
  h.source = [&source]() -> ClassificationSource* { return &source; };
  h.chosenVariables = [] { return QStringList{"GROUP"}; };
  h.clockSeed = [] { return 17u; };
  test::ScopedInteraction ui;
  QTemporaryDir dir;
  {
    QWidget page;
    TClassificationDlg w;
    w.Attach(&page);
    EXPECT_TRUE(w.ExportBtn->isHidden());  // no categorization description: no publishing
    h.categorizationInfo = [] { return categorization(); };
    w.RunBtn->click();
    EXPECT_FALSE(w.ExportBtn->isEnabled());
    w.CrossvalidationMethod->setCurrentIndex(ClassificationOptions::Folds10);
    w.LearnBtn->click();
    ASSERT_TRUE(w.ExportBtn->isEnabled());
    const int learned = w.state().LearnCount;
    // The file name and the description are queued before the click that asks for them.
    ui->files.push_back(dir.filePath(QStringLiteral("pub.vclas")));
    ui->inputs.push_back(QStringLiteral("My model"));
    w.ExportBtn->click();
    EXPECT_EQ(w.state().LearnCount, learned + 1);  // k-fold naive Bayes learns on every case
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("pub.vclass"))));
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("pub.vclas"))));
    TVXModel m;
    m.LoadModel(dir.filePath(QStringLiteral("pub.vclass")));
    EXPECT_TRUE(m.Loaded);
    EXPECT_EQ(m.Analysis.ModelDescription, QStringLiteral("My model"));
    EXPECT_TRUE(m.InfoStr.endsWith(QStringLiteral("My model")));

    // Cancelling the description writes nothing.
    ui->files.push_back(dir.filePath(QStringLiteral("other.vclas")));
    // An empty input stands for a cancelled prompt: OldExportBtnClick returns false and no file is
    // written.
    ui->inputs.push_back(QString());
    EXPECT_FALSE(w.OldExportBtnClick());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("other.vclass"))));
  }
  h = saved;
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A data file of `n` cases in memory: case i holds the text of fake case i % 12.
class FakeDataFile : public ClassifyDataFile {
 public:
  // Records what a classify run did to the file: the field list and replaced names passed to
  // restructure, labels, and every value written per zero-based record. It also holds the record
  // restored at the end and the record after which to stop; OLD counts as an existing field.
  struct Log {
    QString fieldList;
    QStringList replaced;
    std::map<QString, std::map<int, QString>> valueLabels;
    std::map<QString, QString> variableLabels;
    std::map<int, std::map<QString, double>> written;
    int restoredTo = -1;
    int stopAfter = -1;
    QStringList existing{"OLD"};
  };
  FakeDataFile(Log& log, const FakeClassificationSource& source, int n)
      : log_(log), source_(source), n_(n) {}
  QStringList textVariables() override { return {"TEXT", "NOTE"}; }
  bool fieldExists(const QString& name) override { return log_.existing.contains(name); }
  void restructure(const QString& fieldList, const QStringList& replace) override {
    log_.fieldList = fieldList;
    log_.replaced = replace;
  }
  void setValueLabel(const QString& name, int code, const QString& label) override {
    log_.valueLabels[name][code] = label;
  }
  void setVariableLabel(const QString& name, const QString& label) override {
    log_.variableLabels[name] = label;
  }
  void setDecimals(const QString&, int) override {}
  void saveVariables() override {}
  // Reports record 7 as current, so restoredTo shows whether the run went back to it.
  int currentRecord() override { return 7; }
  void goToRecord(int record) override { log_.restoredTo = record; }
  void setControlsEnabled(bool) override {}
  int recordCount() override { return n_; }
  void first() override { at_ = 0; }
  void next() override { ++at_; }
  bool eof() override { return at_ >= n_; }
  // Only TEXT has content, cycling through the 12 fake texts, so records 12 apart hold the same
  // text.
  QString text(const QString& variable) override {
    return variable == QLatin1String("TEXT") ? source_.textOfCase(at_ % 12) : QString();
  }
  void edit() override {}
  // Values are keyed by zero-based position, so the size of the written map counts processed
  // records.
  void setInteger(const QString& name, int value) override { log_.written[at_][name] = value; }
  void setFloat(const QString& name, double value) override { log_.written[at_][name] = value; }
  // Raising the global stop flag after posting the 1-based record stopAfter ends the run there.
  // The flag stays raised until the test clears it.
  void post() override {
    if (at_ + 1 == log_.stopAfter) stopFlag() = true;
  }

 private:
  Log& log_;
  const FakeClassificationSource& source_;
  int n_;
  int at_ = 0;
};

// With AllClasses there is one score name per class: the prefix plus the class code, unless
// UseClassName is set. In that case repeated labels still give names that differ ignoring case;
// without AllClasses there is the single ScoreVarName. The field list makes the prediction an
// integer field and each score a double field.
TEST(ModelApplication, NamesQuestionsAndScores) {
  ClassifyRunOptions o;
  o.SaveScore = true;
  o.AllClasses = true;
  o.UseClassName = false;
  o.Prefix = QStringLiteral("CL");
  const QStringList labels{"1\tLow", "2\tMid", "3\tHigh"};
  EXPECT_EQ(ScoreVariableNames(o, labels), (QStringList{"CL1", "CL2", "CL3"}));
  o.UseClassName = true;
  const QStringList named = ScoreVariableNames(o, {"1\tSame", "2\tSame"});
  ASSERT_EQ(named.size(), 2);
  EXPECT_NE(named[0].toUpper(), named[1].toUpper());  // made unique before the restructure
  o.AllClasses = false;
  o.ScoreVarName = QStringLiteral("SC");
  EXPECT_EQ(ScoreVariableNames(o, labels), (QStringList{"SC"}));
  EXPECT_EQ(ClassifyFieldList("PRED", {"SC"}), QStringLiteral("PRED,I,4,NULL;SC,DOUBLE,8,4,NULL"));
  EXPECT_EQ(OverwriteQuestion({"PRED", "SC"}),
            QStringLiteral("Do you want to overwrite PRED, SC?"));
  EXPECT_EQ(RoundScore(3.0 / 5), 0.6);
  EXPECT_EQ(RoundScore(0.123456), 0.1235);
  EXPECT_EQ(RoundScore(0.12345), 0.1234);  // half to even
  // ParseCategoryCounts reads NAME=count lines ending in CRLF or LF and returns them sorted by
  // name.
  EXPECT_EQ(ParseCategoryCounts(QStringLiteral("PEAR=2\r\nAPPLE=1\n")),
            (std::vector<std::pair<QString, double>>{{"APPLE", 1}, {"PEAR", 2}}));
}

// A k-nearest-neighbours model with k = 5 is saved as Fruit in the models folder. The dialog
// classifies a fake file of 100 records that stops after 10. FormActivate lists the models and the
// file's text variables.
TEST(ClassifyDialog, RunOnAFakeDataFileOffscreen) {
  test::ScopedInteraction ui;
  QTemporaryDir dir;
  const QString work = dir.filePath(QStringLiteral("work"));
  QDir().mkpath(work);
  Trained t(ClassificationOptions::NearestNeighbours);
  ClassifierModelInput in = t.input();
  in.neighboursText = QStringLiteral("5");
  WriteClassifierModel(ClassifierModelText(t.state, in), dir.filePath(QStringLiteral("Fruit")),
                       QString(), work);
  FakeDataFile::Log log;
  log.stopAfter = 10;
  // The dialog calls these factories for its data file and categorizer; each data file made writes
  // into the shared log.
  TClassifyDlg d;
  d.ModelsFolder = dir.path();
  d.DataFile = [&log, &t] { return std::make_unique<FakeDataFile>(log, t.source, 100); };
  d.MakeCategorizer = [&t](const TVXModel&) -> TVXModel::Categorizer {
    return [&t](const QString& s, double& tokens) { return t.source.categoriesOfText(s, tokens); };
  };
  d.FormActivate();
  ASSERT_EQ(d.ModelList->count(), 1);
  d.ModelList->setCurrentIndex(0);
  d.ModelListChange();
  ASSERT_TRUE(d.model() && d.model()->Loaded);
  EXPECT_EQ(d.Varlist->count(), 2);
  d.Varlist->item(0)->setCheckState(Qt::Checked);
  // VarlistText lists the checked variables in brackets.
  EXPECT_EQ(d.VarlistText(), QStringLiteral("[TEXT]"));
  d.VarName->setText(QStringLiteral("P"));
  EXPECT_FALSE(d.ClassifyDocumentsBtn->isEnabled());  // one character
  d.VarName->setText(QStringLiteral("OLD"));
  EXPECT_TRUE(d.ClassifyDocumentsBtn->isEnabled());
  d.isSaveScore->setChecked(true);
  d.isStoreAll->setChecked(true);
  d.isPrefix->setChecked(true);
  d.Prefix->setText(QStringLiteral("C"));
  EXPECT_FALSE(d.ClassifyDocumentsBtn->isEnabled());
  d.Prefix->setText(QStringLiteral("CL"));
  ASSERT_TRUE(d.ClassifyDocumentsBtn->isEnabled());

  // OLD already exists in the fake file, so the run asks before overwriting it.
  ui->answers.push_back(mrYes);  // overwrite OLD
  EXPECT_TRUE(d.ClassifyDocumentsBtnClick());
  EXPECT_TRUE(ui->texts(QStringLiteral("question"))
                  .join(' ')
                  .contains(QStringLiteral("Do you want to overwrite OLD?")));
  // The prediction field comes first, then one score per class, and only OLD is replaced.
  EXPECT_EQ(log.fieldList, QStringLiteral("OLD,I,4,NULL;CL1,DOUBLE,8,4,NULL;CL2,DOUBLE,8,4,NULL;"
                                          "CL3,DOUBLE,8,4,NULL"));
  EXPECT_EQ(log.replaced, QStringList{"OLD"});
  // Code 0 is labelled Unclassified beside the three class labels, and the variable label names
  // the model's base name.
  EXPECT_EQ(log.valueLabels["OLD"][0], QStringLiteral("Unclassified"));
  EXPECT_EQ(log.valueLabels["OLD"][3], QStringLiteral("High"));
  EXPECT_EQ(log.variableLabels["OLD"], QStringLiteral("Prediction using Fruit"));
  EXPECT_EQ(log.variableLabels["CL2"], QStringLiteral("Score for Mid"));
  // Stopped after 10 of 100 cases, the current record restored.
  EXPECT_EQ(log.written.size(), 10u);
  EXPECT_EQ(log.restoredTo, 7);
  // Scores are the votes of each class over k = 5.
  for (const auto& [record, values] : log.written) {
    double sum = 0;
    for (const QString& s : {"CL1", "CL2", "CL3"}) {
      const double v = values.at(s);
      EXPECT_EQ(v, RoundScore(v));
      // With k = 5 each score is a vote count over 5, so v × 5 is a whole number. The 1e-9 lifts
      // values like 2.9999999 over the integer before fmod. The scores of a record add up to 1.
      EXPECT_EQ(std::fmod(v * 5 + 1e-9, 1.0) < 1e-6, true) << v;
      sum += v;
    }
    EXPECT_NEAR(sum, 1.0, 1e-9);
  }
  // The run freed the model; the next showing loads it again.
  EXPECT_EQ(d.model(), nullptr);
  stopFlag() = false;

  // A file outside the models folder chooses no model.
  QTemporaryDir other;
  // A model chosen from outside ModelsFolder selects no list entry and leaves the classify button
  // disabled.
  QFile::copy(dir.filePath(QStringLiteral("Fruit.vclas")),
              other.filePath(QStringLiteral("Fruit.vclas")));
  d.FormActivate();
  d.ChooseModelFile = [&other] { return other.filePath(QStringLiteral("Fruit.vclas")); };
  d.SpeedButton1Click();
  EXPECT_EQ(d.ModelList->currentIndex(), -1);
  EXPECT_FALSE(d.ClassifyDocumentsBtn->isEnabled());
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The twelve cases of the fake run as a case table: fields by name per record.
class FakeCaseTable : public ClassifyDataFile {
 public:
  // Holds the table's fields (TEXT, GROUP and OLD at first), the field list of the last
  // restructure, labels, values by 1-based record, and the current record, 5.
  struct Store {
    QStringList fields{"TEXT", "GROUP", "OLD"};
    QString added;
    std::map<QString, std::map<int, QString>> valueLabels;
    std::map<QString, QString> variableLabels;
    std::map<int, std::map<QString, double>> values;
    int current = 5;
  };
  FakeCaseTable(Store& s, const FakeClassificationSource& source)
      : s_(s), source_(source), at_(s.current - 1) {}
  QStringList textVariables() override { return {"TEXT"}; }
  bool fieldExists(const QString& name) override { return s_.fields.contains(name); }
  // Each new field's name is the part before its first comma, appended so later writes find it.
  void restructure(const QString& fieldList, const QStringList&) override {
    s_.added = fieldList;
    for (const QString& f : fieldList.split(';')) s_.fields << f.section(',', 0, 0);
  }
  void setValueLabel(const QString& name, int code, const QString& label) override {
    s_.valueLabels[name][code] = label;
  }
  void setVariableLabel(const QString& name, const QString& label) override {
    s_.variableLabels[name] = label;
  }
  void setDecimals(const QString&, int) override {}
  void saveVariables() override {}
  int currentRecord() override { return at_ + 1; }
  void goToRecord(int record) override { s_.current = record; }
  void setControlsEnabled(bool) override {}
  int recordCount() override { return 12; }
  void first() override { at_ = 0; }
  void next() override { ++at_; }
  bool eof() override { return at_ >= 12; }
  QString text(const QString& variable) override {
    return variable == QLatin1String("TEXT") ? source_.textOfCase(at_) : QString();
  }
  void edit() override {}
  // Writing a field the table lacks fails the test, so a run must restructure before writing new
  // variables.
  void setInteger(const QString& name, int value) override {
    ASSERT_TRUE(s_.fields.contains(name));
    s_.values[at_ + 1][name] = value;
  }
  void setFloat(const QString& name, double value) override {
    ASSERT_TRUE(s_.fields.contains(name));
    s_.values[at_ + 1][name] = value;
  }
  void post() override {}

 private:
  Store& s_;
  const FakeClassificationSource& source_;
  int at_ = 0;
};

// The dialog starts with the prediction checked and scores unchecked, and a name needs two
// characters. The variable to predict itself is refused with a message. Scores need a prefix,
// scores alone are enough, and with neither box checked OK is disabled. Names are capped at 10
// characters and prefixes at 7.
TEST(SaveClassDialog, NamesAndButtons) {
  test::ScopedInteraction ui;
  TSaveClassDlg d;
  d.VariableToPredict = QStringLiteral("GROUP");
  EXPECT_TRUE(d.isSavePredicted->isChecked());
  EXPECT_FALSE(d.isSaveScores->isChecked());
  EXPECT_FALSE(d.OKBtn->isEnabled());
  d.VarName->setText(QStringLiteral("P"));
  EXPECT_FALSE(d.OKBtn->isEnabled());  // one character
  d.VarName->setText(QStringLiteral("GROUP"));
  ASSERT_TRUE(d.OKBtn->isEnabled());
  d.OKBtn->click();
  EXPECT_EQ(d.result(), 0);
  EXPECT_TRUE(ui->texts(QStringLiteral("message"))
                  .join(' ')
                  .contains(QStringLiteral("Cannot overwrite this variable")));
  d.isSaveScores->setChecked(true);
  d.VarName->setText(QStringLiteral("PRED"));
  EXPECT_FALSE(d.OKBtn->isEnabled());  // the prefix is empty
  d.VarPrefix->setText(QStringLiteral("SC"));
  d.isSavePredicted->setChecked(false);
  d.VarName->clear();
  EXPECT_TRUE(d.OKBtn->isEnabled());
  d.isSaveScores->setChecked(false);
  EXPECT_FALSE(d.OKBtn->isEnabled());  // nothing to save
  EXPECT_EQ(d.VarName->maxLength(), 10);
  EXPECT_EQ(d.VarPrefix->maxLength(), 7);

  // The question uses singular or plural per count and leaves out the create part when nothing is
  // new.
  EXPECT_EQ(CreateOverwriteQuestion(2, 1),
            QStringLiteral("Do you want to create 2 new variables and overwrite 1 existing "
                           "variable?"));
  EXPECT_EQ(CreateOverwriteQuestion(1, 1),
            QStringLiteral("Do you want to create 1 new variable and overwrite 1 existing "
                           "variable?"));
  EXPECT_EQ(CreateOverwriteQuestion(0, 3),
            QStringLiteral("Do you want to overwrite 3 existing variables?"));
}

// The current data file is the fake case table, reached through the caseData hook. On the Apply
// page (tab 4), choice 2 classifies it.
TEST(ClassificationWindow, CurrentDataFileClassifiedAndStoredOffscreen) {
  FakeClassificationSource source;
  FakeCaseTable::Store store;
  ClassificationHooks& h = classificationHooks();
  const ClassificationHooks saved = h;
  h = ClassificationHooks{};
  h.source = [&source]() -> ClassificationSource* { return &source; };
  h.chosenVariables = [] { return QStringList{"GROUP"}; };
  h.clockSeed = [] { return 17u; };
  h.documentVariables = [] { return QStringList{"TEXT"}; };
  h.caseData = [&store, &source]() -> std::unique_ptr<ClassifyDataFile> {
    return std::make_unique<FakeCaseTable>(store, source);
  };
  test::ScopedInteraction ui;
  {
    QWidget page;
    TClassificationDlg w;
    w.Attach(&page);
    w.RunBtn->click();
    w.LearnBtn->click();
    w.Notebook->setCurrentIndex(4);
    w.ClassifyWhat->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
    // window's handler.
    w.ClassifyWhat->activated(2);
    EXPECT_FALSE(w.DataExportBtn->isHidden());
    EXPECT_FALSE(w.DataExportBtn->isEnabled());  // nothing classified yet
    ASSERT_TRUE(w.ClassifyBtn->isEnabled());
    w.ClassifyBtn->click();
    QTableWidget* g = w.ClassificationGrid;
    ASSERT_EQ(g->rowCount(), 12);
    ASSERT_EQ(g->columnCount(), 6);  // case, prediction, three scores, actual class
    EXPECT_EQ(g->horizontalHeaderItem(5)->text(), QStringLiteral("GROUP"));
    EXPECT_EQ(store.current, 5);  // the current case is restored
    // Each row is the window's prediction of that case's text; the last column its class.
    for (int r = 0; r < 12; ++r) {
      EXPECT_EQ(g->item(r, 0)->text(), QString::number(r + 1));
      const auto p = w.state().ClassifyTheText(source, source.textOfCase(r) + "\r\n");
      EXPECT_EQ(g->item(r, 1)->text(), w.state().LabelOf(p.Class));
      // The last column shows each case's actual class from the source, labelled.
      EXPECT_EQ(g->item(r, 5)->text(), w.state().LabelOf(source.valueOf(r)));
    }
    ASSERT_TRUE(w.DataExportBtn->isEnabled());

    // Declined question: nothing changes.
    w.ExecSaveClass = [](TSaveClassDlg& d) {
      d.VarName->setText(QStringLiteral("PRED"));
      d.isSaveScores->setChecked(true);
      d.VarPrefix->setText(QStringLiteral("OL"));
      return true;
    };
    ui->answers.push_back(mrNo);
    // Answering No leaves the table untouched, with no restructure and no values.
    EXPECT_FALSE(w.DataExportBtnClick());
    EXPECT_TRUE(store.added.isEmpty());
    EXPECT_TRUE(store.values.empty());

    // Accepted: PRED and the three scores are new.
    ui->answers.push_back(mrYes);
    ASSERT_TRUE(w.DataExportBtnClick());
    EXPECT_TRUE(ui->texts(QStringLiteral("question"))
                    .join(' ')
                    .contains(QStringLiteral("Do you want to create 4 new variables?")));
    // OL1..OL3 follow PRED, with score i + 1 coming from grid column i + 2.
    EXPECT_EQ(store.added, QStringLiteral("PRED,I,4,NULL;OL1,DOUBLE,8,4,NULL;OL2,DOUBLE,8,4,"
                                          "NULL;OL3,DOUBLE,8,4,NULL"));
    // Here the variable label names the variable to predict, and only the three classes get value
    // labels, without Unclassified.
    EXPECT_EQ(store.variableLabels["PRED"], QStringLiteral("Prediction of GROUP"));
    EXPECT_EQ(store.variableLabels["OL2"], QStringLiteral("Score for Mid"));
    EXPECT_EQ(store.valueLabels["PRED"],
              (std::map<int, QString>{{1, "Low"}, {2, "Mid"}, {3, "High"}}));
    ASSERT_EQ(store.values.size(), 12u);
    const std::map<QString, int> value{{"Low", 1}, {"Mid", 2}, {"High", 3}};
    for (int r = 0; r < 12; ++r) {
      auto& v = store.values[r + 1];
      // Each stored PRED is the class code of the grid's label, and each score equals the grid's
      // text read as a number.
      EXPECT_EQ(v["PRED"], value.at(g->item(r, 1)->text()));
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(v[QStringLiteral("OL%1").arg(i + 1)], g->item(r, i + 2)->text().toDouble());
    }

    // Now PRED exists and the scores are left out: one existing variable.
    store.values.clear();
    store.added.clear();
    // Only the scores are switched off; PRED, which now exists, is still the target.
    w.ExecSaveClass = [](TSaveClassDlg& d) {
      d.isSaveScores->setChecked(false);
      return true;
    };
    ui->answers.push_back(mrYes);
    ASSERT_TRUE(w.DataExportBtnClick());
    EXPECT_TRUE(ui->texts(QStringLiteral("question"))
                    .join(' ')
                    .contains(QStringLiteral("Do you want to overwrite 1 existing variable?")));
    EXPECT_TRUE(store.added.isEmpty());  // no restructure
    // Record 1 got just one value, PRED.
    EXPECT_EQ(store.values[1].size(), 1u);

    // Another choice: the results can no longer be stored.
    w.ClassifyWhat->setCurrentIndex(0);
    // Choosing anything else to classify hides the export button and makes a save return false.
    w.ClassifyWhat->activated(0);
    EXPECT_TRUE(w.DataExportBtn->isHidden());
    EXPECT_FALSE(w.DataExportBtnClick());
  }
  h = saved;
}

// The private engine instance of a saved model, through the real engine.
TEST(ModelEngine, CategorizesWithTheModelsListsOnly) {
  // The engine uses only the model's own lists. THE is excluded, PEAR* matches pears, and POMME is
  // replaced by APPLE before matching. Lower-case text still matches upper-case entries, and NUT,
  // with no hits, is left out of the result.
  TVXModel m;
  m.CexclusionList = {"THE"};
  m.CategorizationList = {"FRUIT\tAPPLE\t1", "FRUIT\tPEAR*\t1", "NUT\tWALNUT\t1"};
  m.SubstitutionList = {"POMME\tAPPLE"};
  ModelEngineInstance engine(m);
  double tokens = 0;
  // apple, pears (PEAR*) and pomme (made APPLE): three hits of FRUIT, none of NUT.
  const auto found = engine.categorize("The apple and two pears, and a pomme", tokens);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].first, "FRUIT");
  EXPECT_EQ(found[0].second, 3);
  EXPECT_GT(tokens, 0);
  double none = 0;
  EXPECT_TRUE(engine.categorize("nothing here", none).empty());
}

// A data table of the fake run's twelve texts, chosen as the Apply page's external data file.
TEST(ClassificationWindow, ExternalDataFileClassifiedAndStoredBesideItOffscreen) {
  // An Xbase table of the 12 fake texts with an empty GROUP is created, then classified through
  // the Apply page's external mode (choice 3).
  FakeClassificationSource source;
  const QString folder = test::freshFolder("externalapply");
  const QString path = folder + "/other.dbf";
  // Sets the global field description that CreateDataTable reads just below: name, type, length,
  // decimals and NULL per field.
  ClearFieldList();
  PendingFieldList() = "TEXT,NVARCHAR,200,0,NULL;GROUP,I,4,0,NULL;";
  {
    XbaseTable scratch;
    ASSERT_TRUE(CreateDataTable(scratch, path, false));
    XbaseTable t;
    t.tableName = path;
    t.open();
    for (int i = 0; i < 12; ++i) {
      t.append();
      t.setString(0, source.textOfCase(i));
      t.post();
    }
    t.close();
  }
  ClassificationHooks& h = classificationHooks();
  const ClassificationHooks saved = h;
  h = ClassificationHooks{};
  h.source = [&source]() -> ClassificationSource* { return &source; };
  h.chosenVariables = [] { return QStringList{"GROUP"}; };
  h.clockSeed = [] { return 17u; };
  h.documentVariables = [] { return QStringList{"TEXT"}; };
  test::ScopedInteraction ui;
  {
    QWidget page;
    TClassificationDlg w;
    w.Attach(&page);
    // The page is shown so that the case grid's isVisible can be checked.
    page.show();
    w.RunBtn->click();
    w.LearnBtn->click();
    w.Notebook->setCurrentIndex(4);
    w.ClassifyWhat->setCurrentIndex(3);
    w.ClassifyWhat->activated(3);
    EXPECT_FALSE(w.OpenBtn->isHidden());
    EXPECT_FALSE(w.ClassifyBtn->isEnabled());  // no file yet
    QStringList offered;
    // ChooseDataFile and ExecSelectText replace the file and variable dialogs. The select dialog
    // offers only the text variable TEXT and is accepted only when TEXT is checked.
    w.ChooseDataFile = [&path] { return path; };
    w.ExecSelectText = [&offered](TSelectTextDlg& d) {
      for (int i = 0; i < d.VarList->count(); ++i) offered << d.VarList->item(i)->text();
      return d.checkedVariables() == QStringList{"TEXT"};
    };
    w.OpenBtn->click();
    EXPECT_EQ(offered, QStringList{"TEXT"});
    ASSERT_TRUE(w.ClassifyBtn->isEnabled());
    w.ClassifyBtn->click();
    QTableWidget* g = w.ClassificationGrid;
    ASSERT_EQ(g->rowCount(), 12);
    ASSERT_EQ(g->columnCount(), 5);  // case, prediction, three scores
    for (int r = 0; r < 12; ++r) {
      EXPECT_EQ(g->item(r, 0)->text(), QString::number(r + 1));
      const auto p = w.state().ClassifyTheText(source, source.textOfCase(r) + "\r\n");
      EXPECT_EQ(g->item(r, 1)->text(), w.state().LabelOf(p.Class));
    }
    // The table's cases beside the results: each follows the other, the case's text previewed.
    QTableView* cases = w.DBGrid1;
    // The results grid and the table view follow each other's current row both ways. The preview
    // shows the variable name in brackets, a blank line and the case's text.
    ASSERT_TRUE(cases->isVisible());
    ASSERT_EQ(cases->model()->rowCount(), 12);
    EXPECT_EQ(cases->model()->headerData(0, Qt::Horizontal).toString(), "TEXT");
    EXPECT_EQ(cases->model()->index(3, 1).data().toString(), "");  // GROUP never filled
    g->setCurrentCell(4, 1);
    EXPECT_EQ(cases->currentIndex().row(), 4);
    EXPECT_EQ(w.RichMemo->toPlainText().trimmed(), "[TEXT]\n\n" + source.textOfCase(4).trimmed());
    cases->setCurrentIndex(cases->model()->index(7, 0));
    EXPECT_EQ(g->currentRow(), 7);
    EXPECT_EQ(w.RichMemo->toPlainText().trimmed(), "[TEXT]\n\n" + source.textOfCase(7).trimmed());
    ASSERT_TRUE(w.DataExportBtn->isEnabled());
    w.ExecSaveClass = [](TSaveClassDlg& d) {
      d.VarName->setText(QStringLiteral("PRED"));
      d.isSaveScores->setChecked(true);
      d.VarPrefix->setText(QStringLiteral("SC"));
      return true;
    };
    ui->answers.push_back(mrYes);
    ASSERT_TRUE(w.DataExportBtnClick());
    EXPECT_EQ(ui->texts("question"), QStringList{"Do you want to create 4 new variables?"});
    // The view reads the table again, on the same case, with the new variables.
    ASSERT_EQ(cases->model()->columnCount(), 6);
    EXPECT_EQ(cases->model()->headerData(2, Qt::Horizontal).toString(), "PRED");
    EXPECT_EQ(cases->currentIndex().row(), 7);
    const std::map<QString, int> value{{"Low", 1}, {"Mid", 2}, {"High", 3}};
    XbaseTable t;
    t.tableName = path;
    t.open();
    // The file itself is checked: PRED holds the class code and SC2 the grid's second score for
    // each record.
    ASSERT_GE(t.fieldIndex(u"SC3"), 0);
    for (int r = 0; r < 12; ++r) {
      t.goTo(std::uint32_t(r + 1));
      EXPECT_EQ(t.asInteger(t.fieldIndex(u"PRED")), value.at(g->item(r, 1)->text()));
      EXPECT_DOUBLE_EQ(t.asFloat(t.fieldIndex(u"SC2")), g->item(r, 3)->text().toDouble());
      EXPECT_EQ(cases->model()->index(r, 2).data().toString(),
                QString::number(value.at(g->item(r, 1)->text())));
    }
    t.close();
  }
  // The labels went into the table's own companion files.
  QFile str(folder + "/other.STR");
  // The labels go into companion files with the table's base name: .STR holds the variable labels
  // and .VLB the value labels.
  ASSERT_TRUE(str.open(QIODevice::ReadOnly));
  const QString lines = QString::fromUtf8(str.readAll());
  EXPECT_TRUE(lines.contains("Prediction of GROUP"));
  EXPECT_TRUE(lines.contains("Score for Mid"));
  QFile vlb(folder + "/other.VLB");
  ASSERT_TRUE(vlb.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(vlb.readAll()).contains("High"));
  // The hooks are restored only here, after the window block has ended.
  h = saved;
}

// "Classify" of the project window on a Stata project: the predicted class with its labels and
// the scores become variables of the Stata file; a second run replaces them and reuses the list.
TEST(ClassifyDialog, StataProjectGetsThePredictionsOffscreen) {
  // A k-nearest-neighbours model saved as Fruit is applied from the project window to a writable
  // copy of a nine-variable Stata fixture. DataBackend 2 selects the Stata backend. The documents
  // of fake cases 4 to 7 go into records 1 to 4 of "doc", and record 3 is made current.
  test::ScopedInteraction ui;
  QTemporaryDir dir;
  const QString work = test::freshFolder("stataclassifywork") + '/';
  Trained t(ClassificationOptions::NearestNeighbours);
  ClassifierModelInput in = t.input();
  WriteClassifierModel(ClassifierModelText(t.state, in), dir.filePath(QStringLiteral("Fruit")),
                       QString(), work);
  const QString folder = test::freshFolder("stataclassify");
  const QString path = folder + "/cases.dta";
  ASSERT_TRUE(QFile::copy(test::fixture("stata/ref118.dta"), path));
  // The copy is made owner-readable and writable so the run can write to it whatever the fixture's
  // permissions are.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  // WorkFolder is a program-wide setting used by the model archive.
  programFolders().WorkFolder = work;
  InstallStataBackend();
  TDM& dm = DM();
  dm.Table1.close();
  dm.StataData.reset();
  dm.DataBackend = 2;
  dm.OpenDataFile(path);
  // The documents of four cases of the fake run.
  for (int r = 1; r <= 4; ++r) {
    dm.GoToRecord(r);
    dm.EditRecord();
    dm.SetFieldAsString("doc", t.source.textOfCase(r + 3));
    dm.PostRecord();
  }
  dm.GoToRecord(3);
  // Each run opens a fresh dialog: only name and doc are offered, doc is checked, and all three
  // scores are stored under the given prefix.
  const auto run = [&](const QString& prefix) {
    TClassifyDlg d;
    d.ModelsFolder = dir.path();
    d.MakeCategorizer = [&t](const TVXModel&) -> TVXModel::Categorizer {
      return
          [&t](const QString& s, double& tokens) { return t.source.categoriesOfText(s, tokens); };
    };
    d.FormActivate();
    QStringList offered;
    for (int i = 0; i < d.Varlist->count(); ++i) offered << d.Varlist->item(i)->text();
    EXPECT_EQ(offered, (QStringList{"name", "doc"}));
    d.Varlist->item(1)->setCheckState(Qt::Checked);
    d.ModelList->setCurrentIndex(0);
    d.ModelListChange();
    d.VarName->setText(QStringLiteral("PRED"));
    d.isSaveScore->setChecked(true);
    d.isStoreAll->setChecked(true);
    d.isPrefix->setChecked(true);
    d.Prefix->setText(prefix);
    EXPECT_TRUE(d.ClassifyDocumentsBtnClick()) << ui->texts("error").join('|').toStdString();
  };
  run(QStringLiteral("CL"));
  EXPECT_TRUE(ui->texts("error").isEmpty()) << ui->texts("error").join('|').toStdString();
  TStataObj* file = OpenStataData();
  ASSERT_NE(file, nullptr);
  // Four variables are added to the fixture's nine, the current record stays 3, and nothing is
  // written beside the .dta.
  EXPECT_EQ(file->NbVar, 9 + 4);
  EXPECT_EQ(dm.GetRecordNum(), 3);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"cases.dta"});
  const auto variable = [&](const QString& name) -> const TVarInfo* {
    for (const TVarInfo& v : OpenStataData()->varList)
      if (v.vname == name) return &v;
    return nullptr;
  };
  ASSERT_NE(variable("PRED"), nullptr);
  EXPECT_EQ(variable("PRED")->vdesc, "Prediction using Fruit");
  EXPECT_EQ(variable("CL2")->vdesc, "Score for Mid");
  EXPECT_EQ(variable("PRED")->valueLabelName, "PRED");
  const std::vector<VLabels> expected{{0, "Unclassified"}, {1, "Low"}, {2, "Mid"}, {3, "High"}};
  // The label list comes in no fixed order, so it is sorted by value before comparing.
  auto labels = file->AllLabelLists.at("PRED");
  std::sort(labels.begin(), labels.end(),
            [](const VLabels& a, const VLabels& b) { return a.vlNum < b.vlNum; });
  ASSERT_EQ(labels.size(), expected.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i].vlNum, expected[i].vlNum);
    EXPECT_EQ(labels[i].vlName, expected[i].vlName);
  }
  // Each case as the saved model classifies its document.
  TVXModel model;
  model.WorkFolder = work;
  model.LoadModel(dir.filePath(QStringLiteral("Fruit.vclas")));
  const auto categorize = [&t](const QString& s, double& tokens) {
    return t.source.categoriesOfText(s, tokens);
  };
  const std::map<QString, int> value{{"Low", 1}, {"Mid", 2}, {"High", 3}};
  for (int r = 1; r <= 4; ++r) {
    // Each record's PRED must equal the saved model's prediction for its document with a trailing
    // space. The scores sum to 1 only within 1e-3 because each is rounded to four decimals.
    const QString label = model.ClassifyThisText(t.source.textOfCase(r + 3) + ' ', categorize);
    dm.GoToRecord(r);
    EXPECT_EQ(dm.GetFieldAsString("PRED").toInt(), value.at(label)) << r;
    double sum = 0;
    for (const char* score : {"CL1", "CL2", "CL3"}) sum += dm.GetFieldAsString(score).toDouble();
    EXPECT_NEAR(sum, 1.0, 1e-3) << r;
  }
  dm.GoToRecord(1);
  // Variables the run did not target keep their values.
  EXPECT_EQ(dm.GetFieldAsString("name"), "alpha");

  // A second run with the same names asks once, then replaces the four variables and the PRED
  // label list instead of adding new ones.
  ui->answers = {mrYes};
  run(QStringLiteral("CL"));
  EXPECT_EQ(ui->texts("question"), QStringList{"Do you want to overwrite PRED, CL1, CL2, CL3?"});
  file = OpenStataData();
  EXPECT_EQ(file->NbVar, 9 + 4);
  EXPECT_EQ(variable("PRED")->valueLabelName, "PRED");
  EXPECT_EQ(file->AllLabelLists.at("PRED").size(), 4u);

  // The data module and the Stata factory are global, so the default backend is restored for later
  // tests.
  dm.StataData.reset();
  dm.DataBackend = 1;
  dm.StataModified = false;
  setStataDataFactory(nullptr);
}

// Predictions of the current data file when it is a Stata file: through the Stata backend, the
// file keeps its other variables and nothing is written beside it.
TEST(ClassificationWindow, CurrentStataFileGetsThePredictionsOffscreen) {
  // With the stataProject hook returning true, saving from the window goes to the open Stata file
  // through the backend instead of the case table. Two saves ask first to create and then to
  // overwrite the same four variables.
  FakeClassificationSource source;
  const QString folder = test::freshFolder("stataapply");
  const QString path = folder + "/cases.dta";
  ASSERT_TRUE(QFile::copy(test::fixture("stata/ref118.dta"), path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  programFolders().WorkFolder = test::freshFolder("stataapplywork") + '/';
  InstallStataBackend();
  TDM& dm = DM();
  dm.Table1.close();
  dm.StataData.reset();
  dm.DataBackend = 2;
  dm.OpenDataFile(path);
  dm.GoToRecord(3);

  ClassificationHooks& h = classificationHooks();
  const ClassificationHooks saved = h;
  h = ClassificationHooks{};
  h.source = [&source]() -> ClassificationSource* { return &source; };
  h.chosenVariables = [] { return QStringList{"GROUP"}; };
  h.clockSeed = [] { return 17u; };
  h.documentVariables = [] { return QStringList{"TEXT"}; };
  FakeCaseTable::Store store;
  h.caseData = [&store, &source]() -> std::unique_ptr<ClassifyDataFile> {
    return std::make_unique<FakeCaseTable>(store, source);
  };
  h.stataProject = [] { return true; };
  test::ScopedInteraction ui;
  QStringList predicted;
  {
    QWidget page;
    TClassificationDlg w;
    w.Attach(&page);
    w.RunBtn->click();
    w.LearnBtn->click();
    w.Notebook->setCurrentIndex(4);
    w.ClassifyWhat->setCurrentIndex(2);
    w.ClassifyWhat->activated(2);
    w.ClassifyBtn->click();
    for (int r = 0; r < 4; ++r) predicted << w.ClassificationGrid->item(r, 1)->text();
    w.ExecSaveClass = [](TSaveClassDlg& d) {
      d.VarName->setText(QStringLiteral("PRED"));
      d.isSaveScores->setChecked(true);
      d.VarPrefix->setText(QStringLiteral("SC"));
      return true;
    };
    ui->answers = {mrYes, mrYes};
    ASSERT_TRUE(w.DataExportBtnClick());
    // Again: the same names are replaced.
    ASSERT_TRUE(w.DataExportBtnClick());
  }
  EXPECT_EQ(ui->texts("question"), (QStringList{"Do you want to create 4 new variables?",
                                                "Do you want to overwrite 4 existing variables?"}));
  EXPECT_TRUE(store.added.isEmpty());  // the case table was never restructured
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"cases.dta"});
  EXPECT_EQ(dm.GetRecordNum(), 3);
  TStataObj* file = OpenStataData();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->NbVar, 9 + 4);
  const std::map<QString, int> value{{"Low", 1}, {"Mid", 2}, {"High", 3}};
  // The first four records hold the grid's predictions as class codes.
  for (int r = 0; r < 4; ++r) {
    dm.GoToRecord(r + 1);
    EXPECT_EQ(dm.GetFieldAsString("PRED").toInt(), value.at(predicted[r])) << r;
  }
  dm.GoToRecord(1);
  EXPECT_EQ(dm.GetFieldAsString("name"), "alpha");
  EXPECT_TRUE(dm.GetFieldAsString("doc").startsWith("xxx"));
  int pred = -1;
  for (int i = 0; i < file->NbVar; ++i)
    if (file->varList[std::size_t(i)].vname == "PRED") pred = i;
  ASSERT_GE(pred, 0);
  EXPECT_EQ(file->varList[std::size_t(pred)].vdesc, "Prediction of GROUP");

  // The predicted class shares the label list of a labelled variable to predict.
  SavePredictionOptions o;
  // SavePredictionsInStata is called directly, with rows keyed by 1-based record. Because grp has
  // a label list in the fixture, GUESS shares that list instead of getting its own.
  o.VarName = "GUESS";
  o.VariableToPredict = "grp";
  o.Labels = {{1, "one"}, {2, "two"}};
  std::map<int, PredictionRow> rows{{1, {"two", {}}}, {2, {"nothing", {}}}};
  ui->answers = {mrYes};
  ASSERT_TRUE(SavePredictionsInStata(rows, o));
  file = OpenStataData();
  int guess = -1;
  for (int i = 0; i < file->NbVar; ++i)
    if (file->varList[std::size_t(i)].vname == "GUESS") guess = i;
  ASSERT_GE(guess, 0);
  EXPECT_EQ(file->varList[std::size_t(guess)].valueLabelName, "grp");
  file->GoToRecord(1);
  // Record 1's label "two" is stored as code 2 and read back through the label list as "two".
  EXPECT_EQ(file->ReadVarAsString(guess, true), "two");
  file->GoToRecord(2);
  EXPECT_TRUE(file->IsMissing(guess));  // a label without a value is skipped

  // Globals are restored as in the previous test, the hooks last.
  dm.StataData.reset();
  dm.DataBackend = 1;
  dm.StataModified = false;
  setStataDataFactory(nullptr);
  h = saved;
}

}  // namespace
}  // namespace vx
