#pragma once
// The published model (".vcat"): the model description text, the encrypted
// archive that carries it, its reader, and the lemmatization archive (".lem")
// packed beside it. The classification models use the same archive.
//
// The archive passwords only keep a casual reader out: they are the same for
// every installation, so such an archive protects nothing.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace vx {

class TCategorizationModel;
struct ActiveCategorizationModel;

// Work files of the archive writer (in the work folder).
inline const QString kModelTextAnsi = QStringLiteral("MODEL.TXT");
inline const QString kModelTextUtf8 = QStringLiteral("MODEL.TEXT");
inline const QString kModelArchiveExtension = QStringLiteral(".vcat");

// The password archives are written with and the older one readers try next;
// settings [MODEL ARCHIVE] "Password" and "Older password".
struct ModelArchivePasswords {
  QByteArray current;
  QByteArray older;
};
ModelArchivePasswords ModelArchivePasswordSettings();

// One rule of the active model ("category<TAB>rule text<TAB>weight") in the
// archive's rule-line form.
struct EncodedRule {
  QString name;  // rule text up to its first blank
  QString category;
  QString weight;
  QString line;            // the TAB-separated rule line
  int pairs = 0;           // operator and operand pairs
  QStringList words;       // operands not beginning with "#", first operand included
  QStringList referenced;  // categories named by "#" operands
  bool emptyCondition = false;
};
EncodedRule EncodeRule(const QString& ruleEntry);

struct CategorizationInfoInput {
  QString settingsSignature;    // line 1
  QString settingsDescription;  // line 2
  bool exclusionActive = false;
  bool substitutionActive = false;
  bool categorizationActive = false;
  const TCategorizationModel* model = nullptr;
  const ActiveCategorizationModel* active = nullptr;
  int lastCaseCount = 0;
  double processedTokens = 0;
  // The included items of the last run with their number of cases.
  std::vector<std::pair<QString, int>> includedItems;
};

struct CategorizationInfo {
  QStringList lines;
  // " contains more than 4 conditions ..." warnings, and rules with an empty
  // condition field, for the caller to show.
  QStringList warnings;
  QStringList emptyConditionRules;
};
CategorizationInfo GetCategorizationInfo(const CategorizationInfoInput& input);

// Writes the lines as MODEL.TXT (ANSI) and MODEL.TEXT (UTF-8 with BOM) into
// `workFolder`, then the archive: both members and, when it exists, the extra
// file, each AES-256 encrypted under `password`; comment = the version text
// (ANSI), else today's short date. MODEL.TXT is deleted afterwards. Throws
// std::runtime_error; a failure leaves no half archive.
void ZipStringList(const QStringList& lines, const QString& archive, const QString& extraFile,
                   const QString& versionText, const QString& workFolder,
                   const QByteArray& password);

// Reads the description text of a model archive: "MODEL.TEXT", else
// "MODEL.TXT"; the passwords are tried in order (an empty one last, for
// unencrypted archives). Throws std::runtime_error naming the file when it is
// not a model archive or no password opens it.
QStringList UnZipStringList(const QString& archive, const std::vector<QByteArray>& passwords);
QStringList UnZipStringList(const QString& archive);

// Builds the lemmatization archive `target` (a ".lem" zip holding one
// "<name>.lemm" UTF-8 list) from a lemmatization list in any of its three
// forms: a zip archive, one deflate stream (zlib-wrapped or raw), or a text
// list (scrambled line by line unless it begins with "["). The exceptions of
// `lexiconFolder` + name + ".lex" replace the list's own entries. Throws
// std::runtime_error naming the file.
void PackLemmatizationList(const QString& source, const QString& target,
                           const QString& lexiconFolder, const QString& workFolder);

// The list lines of a lemmatization source (see PackLemmatizationList).
QStringList ReadLemmatizationSource(const QString& source, const QString& workFolder);
// The list with the exceptions merged in.
QStringList MergeLemmaExceptions(const QStringList& list, const QStringList& exceptions);

}  // namespace vx
