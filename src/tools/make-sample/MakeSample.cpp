// Builds the sample data archive "Verbolex Data.ZIP" of the program folder's
// "Resources" with the program's own package code, so that the sample always
// matches the current file formats:
//   "Jane Austen.tprj"          the six novels, one case per chapter
//                               (BOOK, CHAPTER, YEAR, TEXT)
//   "Models/Jane Austen.vmodel" a small categorization model for them
//
// Usage: vx_make_sample <austen.tsv> <archive>
#include <zip.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ItemSyntax.h"
#include "dictionaries/ProcessFile.h"
#include "platform/XbaseTable.h"
#include "services/Folders.h"
#include "services/ProgramState.h"

namespace {

// One row of the tab-separated export; chapter and year go through toInt, so a field that is not a
// number becomes 0 instead of failing.
struct Chapter {
  QString book;
  int chapter = 0;
  int year = 0;
  QString text;
};

// Reads the whole export as UTF-8 and keeps one Chapter per non-blank data line, in file order; it
// throws on a line without exactly four tab-separated fields or when no chapter is found.
std::vector<Chapter> readChapters(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read " + fileName.toStdString());
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  std::vector<Chapter> chapters;
  for (qsizetype i = 1; i < lines.size(); ++i) {  // line 0 is the heading
    QString line = lines[i];
    // A trailing CR is chopped so files with CR LF line ends split the same as LF files.
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.trimmed().isEmpty()) continue;
    const QStringList f = line.split(u'\t');
    if (f.size() != 4)
      throw std::runtime_error("line " + std::to_string(i + 1) + ": 4 fields expected");
    Chapter c;
    c.book = f[0];
    c.chapter = f[1].toInt();
    c.year = f[2].toInt();
    // "\n" in the export marks a paragraph break; documents keep CR LF between paragraphs.
    c.text = QString(f[3]).replace(QStringLiteral("\\n"), QStringLiteral("\r\n")).trimmed();
    chapters.push_back(std::move(c));
  }
  // An empty file or one with only the heading is refused, so no package is built without cases.
  if (chapters.empty()) throw std::runtime_error("no chapter in " + fileName.toStdString());
  return chapters;
}

// Describes the four case fields, the case descriptor and the description, and hands
// CreateProjectPackage a fill function. The lambda holds chapters by reference, so it is only
// valid while writePackage runs.
void writePackage(const QString& packageName, const std::vector<Chapter>& chapters) {
  vx::NewProjectDefinition d;
  d.fields = {{"BOOK", "NVARCHAR", 40, 0, "Novel"},
              {"CHAPTER", "INTEGER", 4, 0, "Chapter"},
              {"YEAR", "INTEGER", 4, 0, "Year of publication"},
              {"TEXT", "BINARY", 10, 0, "Text of the chapter"}};
  d.caseDescriptor = QStringLiteral("{BOOK}, chapter {CHAPTER}");
  d.description =
      QStringLiteral("The six novels of Jane Austen, one case per chapter (public domain texts).");
  // The field indices are looked up by name once, before the loop over the chapters.
  d.fillCases = [&chapters](vx::XbaseTable& t) {
    const int book = t.fieldIndexOrThrow(u"BOOK");
    const int chapter = t.fieldIndexOrThrow(u"CHAPTER");
    const int year = t.fieldIndexOrThrow(u"YEAR");
    const int text = t.fieldIndexOrThrow(u"TEXT");
    for (const Chapter& c : chapters) {
      // Each chapter becomes one record: append, set the four fields, post.
      t.append();
      t.setString(book, c.book);
      t.setInteger(chapter, c.chapter);
      t.setInteger(year, c.year);
      // The chapter text goes into the BINARY field as the bytes EncodeForRichEdit returns.
      t.setBytes(text, vx::EncodeForRichEdit(c.text));
      t.post();
    }
  };
  vx::CreateProjectPackage(packageName, d);
}

// The package's options file gets the variables chosen for analysis and the
// word selection of the Frequencies page: every word found 30 times or more.
void addProjectOptions(const QString& packageName) {
  int error = 0;
  // Flags 0 open the existing package without creating it. Every failure path below calls
  // zip_discard, which leaves the package file unchanged.
  zip_t* archive = zip_open(QFile::encodeName(packageName).constData(), 0, &error);
  if (!archive) throw std::runtime_error("cannot open " + packageName.toStdString());
  const zip_int64_t index = zip_name_locate(archive, "HLDProj.VPJ", ZIP_FL_NOCASE);
  if (index < 0) {
    zip_discard(archive);
    throw std::runtime_error("the package has no options file");
  }
  zip_stat_t st;
  zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &st);
  // The buffer is sized from the member's stat size, and a read that returns fewer bytes counts as
  // a failure.
  QByteArray options(static_cast<qsizetype>(st.size), '\0');
  zip_file_t* member = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
  if (!member || zip_fread(member, options.data(), st.size) != static_cast<zip_int64_t>(st.size)) {
    if (member) zip_fclose(member);
    zip_discard(archive);
    throw std::runtime_error("the package's options file cannot be read");
  }
  zip_fclose(member);
  // The sections are appended after the existing options; the leading CR LF keeps the first new
  // heading off the last existing line.
  options +=
      "\r\n[VARIABLES]\r\nDEPENDENT=TEXT\r\nINDEPENDENT=BOOK,YEAR\r\n"
      "\r\n[Verbolex]\r\nAdd frequent words=1\r\nMinimum frequency=30\r\n";
  // The buffer must outlive the archive's close, which reads it.
  static QByteArray kept;
  kept = options;
  // With freep 0, libzip does not take the buffer, so the static copy above stays its owner.
  zip_source_t* source = zip_source_buffer(archive, kept.constData(), zip_uint64_t(kept.size()), 0);
  // After a successful replace the archive owns the source; only on failure is it freed here.
  if (!source || zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0) < 0) {
    if (source) zip_source_free(source);
    zip_discard(archive);
    throw std::runtime_error("the package's options file cannot be written");
  }
  if (zip_close(archive) != 0) {
    // The message is copied before zip_discard, because the discard frees the archive that holds
    // it.
    const std::string why = zip_strerror(archive);
    zip_discard(archive);
    throw std::runtime_error(why);
  }
}

// A few categories with words, patterns and a phrase, and a proximity rule.
void writeModel(const QString& fileName) {
  vx::TextProcessingSettings settings;
  settings.CategorizationActive = true;
  settings.ExclusionActive = true;
  // The model gets settings with categorization and exclusion switched on.
  vx::TCategorizationModel model(settings);
  vx::ProximityRule rule;
  rule.name = QStringLiteral("RICH_MARRIAGE");
  rule.target = QStringLiteral("#MARRIAGE");
  rule.conditions.push_back({vx::RuleOperator::Near, QStringLiteral("FORTUNE"), u'S', 10});
  // Each category line is followed by its tab-indented entries. The proximity rule, turned into
  // text by FormatProximityRule, becomes one such entry under RULES.
  const QStringList lines = {
      "FAMILY",          "\tMOTHER (1)",   "\tFATHER (1)",
      "\tSISTER* (1)",   "\tBROTHER* (1)", "\tDAUGHTER* (1)",
      "MARRIAGE",        "\tMARRY (1)",    "\tMARRIED (1)",
      "\tMARRIAGE* (1)", "\tWEDDING* (1)", "\tHUSBAND* (1)",
      "\tWIFE (1)",      "MONEY",          "\tFORTUNE* (1)",
      "\tINCOME* (1)",   "\tPOUNDS (1)",   "\tTHOUSAND_A_YEAR (1)",
      "FEELINGS",        "\tLOVE* (1)",    "\tAFFECTION* (1)",
      "\tHAPPINESS (1)", "RULES",          "\t" + vx::FormatProximityRule(rule),
  };
  // Only the first problem is reported, with the line number that fromTabLines gives it.
  const auto problems = model.tree.fromTabLines(lines);
  if (!problems.empty())
    throw std::runtime_error("model line " + std::to_string(problems.front().line) + ": " +
                             problems.front().reason.toStdString());
  // Assigning the exclusion list replaces whatever list the model held before.
  model.exclusionList =
      QStringList({"A",    "AN",  "AND", "THE", "OF",   "TO",   "IN", "I",  "IT", "HE",
                   "SHE",  "HER", "HIS", "WAS", "BE",   "THAT", "AS", "AT", "BY", "FOR",
                   "WITH", "NOT", "YOU", "HAD", "HAVE", "IS",   "ON", "BUT"});
  model.info.description = QStringLiteral("Family, marriage, money and feelings in Jane Austen");
  model.info.version = QStringLiteral("1.0");
  if (!vx::SaveCategorizationProcess(model, fileName, false))
    throw std::runtime_error("cannot write " + fileName.toStdString());
}

// Adds one file as a member and returns nothing. Start 0 and length -1 take the whole file. libzip
// reads the file only when the archive is closed, so the file must still exist at zip_close.
void addFile(zip_t* archive, const QString& file, const QString& member) {
  zip_source_t* source = zip_source_file(archive, QFile::encodeName(file).constData(), 0, -1);
  if (!source) throw std::runtime_error(zip_strerror(archive));
  // ZIP_FL_OVERWRITE replaces a member of the same name instead of failing.
  const zip_int64_t index = zip_file_add(archive, member.toUtf8().constData(), source,
                                         ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  // The source is freed here only when the add fails; after a successful add the archive owns it.
  if (index < 0) {
    zip_source_free(source);
    throw std::runtime_error(zip_strerror(archive));
  }
  // The member is compressed with deflate at level 9.
  zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
}

// Builds the archive under a ".partial" name, adds every file, closes it, and only then moves it
// over the target. A failure before the rename leaves any existing target as it was.
void writeArchive(const QString& archiveName, const QList<QPair<QString, QString>>& files) {
  // Written beside the target and renamed once complete.
  const QString partial = archiveName + QStringLiteral(".partial");
  QFile::remove(partial);
  int error = 0;
  zip_t* archive =
      zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("cannot create " + partial.toStdString());
  try {
    for (const auto& [file, member] : files) addFile(archive, file, member);
  } catch (...) {
    // libzip writes nothing before zip_close, so discarding after a failed add writes no archive.
    zip_discard(archive);
    throw;
  }
  if (zip_close(archive) != 0) {
    const std::string why = zip_strerror(archive);
    zip_discard(archive);
    throw std::runtime_error(why);
  }
  // QFile::rename does not overwrite an existing file, so the old archive is removed first.
  QFile::remove(archiveName);
  if (!QFile::rename(partial, archiveName))
    throw std::runtime_error("cannot write " + archiveName.toStdString());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // Two or three arguments after the program name are accepted; the third is the stop-list folder.
  if (args.size() != 3 && args.size() != 4) {
    std::fprintf(stderr, "usage: vx_make_sample <austen.tsv> <archive> [<stop list folder>]\n");
    return 2;
  }
  try {
    QTemporaryDir work;
    if (!work.isValid()) throw std::runtime_error("no temporary folder");
    // WorkFolder is set to the temporary folder, with a trailing slash, before any package code
    // runs.
    vx::programFolders().WorkFolder = work.path() + u'/';
    const QString package = work.filePath(QStringLiteral("Jane Austen.tprj"));
    const QString model = work.filePath(QStringLiteral("Jane Austen.vmodel"));
    // The chapters are read first, so a bad export stops the run before anything is written.
    // addProjectOptions then reopens the package that writePackage has just created.
    writePackage(package, readChapters(args[1]));
    addProjectOptions(package);
    writeModel(model);
    // The archive's folder is created if it does not exist yet.
    QDir().mkpath(QFileInfo(args[2]).absolutePath());
    QList<QPair<QString, QString>> members = {{package, QStringLiteral("Jane Austen.tprj")},
                                              {model, QStringLiteral("Models/Jane Austen.vmodel")}};
    // The exclusion lists of the languages the detector names, in the Dictionaries folder.
    if (args.size() == 4) {
      // Only "*.stop" files directly in the folder are added, sorted by name, each under
      // "Dictionaries/".
      const QFileInfoList lists =
          QDir(args[3]).entryInfoList({QStringLiteral("*.stop")}, QDir::Files, QDir::Name);
      for (const QFileInfo& list : lists)
        members.append({list.filePath(), QStringLiteral("Dictionaries/") + list.fileName()});
    }
    // work is still in scope here, so the temporary package and model exist when zip_close reads
    // them.
    writeArchive(args[2], members);
  } catch (const std::exception& e) {
    // Every failure inside the try exits with status 1; a usage error exits with 2.
    std::fprintf(stderr, "vx_make_sample: %s\n", e.what());
    return 1;
  }
  return 0;
}
