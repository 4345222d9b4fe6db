/*
 * Builds the description text of the active categorization model, stores it as a
 * password-protected zip, reads it back, and repacks lemmatization lists into a zip.
 * GetCategorizationInfo gathers the sections in a fixed order and uses EncodeRule to turn each
 * rule into its tab-separated line. ZipStringList writes those lines through files in the work
 * folder, and UnZipStringList reads them back, trying each password in turn. PackLemmatizationList
 * has ReadLemmatizationSource recognise the source's form and MergeLemmaExceptions fold in a
 * ".lex" file, then zips the result. Work files are removed on the way out, even when a step
 * throws.
 */
#include "dictionaries/ModelArchive.h"

#include <zlib.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <stdexcept>

#include "dictionaries/ActiveModel.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ItemSyntax.h"
#include "dictionaries/TextLines.h"
#include "platform/AnsiCodec.h"
#include "platform/Zip.h"
#include "services/Scrambling.h"
#include "services/Settings.h"

namespace vx {
namespace {

// Every failure in this file goes through here, so callers see only std::runtime_error carrying
// the message.
[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// Sorted without regard to case, each text once.
void sortUnique(QStringList& list) {
  // stable_sort keeps entries that are equal without case in their incoming order, and unique then
  // keeps the first of each run; "Apple" before "apple" keeps "Apple".
  std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  list.erase(std::unique(list.begin(), list.end(),
                         [](const QString& a, const QString& b) {
                           return a.compare(b, Qt::CaseInsensitive) == 0;
                         }),
             list.end());
}

// Up to 15 significant digits in the shortest form: 1234 gives "1234" and 0.5 gives "0.5".
QString number(double value) { return QString::number(value, 'g', 15); }

// Condition code and distance of one field of a rule's conditions token.
std::pair<QString, QString> conditionOf(const QString& field) {
  // An empty field or a lone letter gives condition "0" and distance "0".
  if (field.size() < 2) return {QStringLiteral("0"), QStringLiteral("0")};
  bool ok = false;
  // The distance is the text after the first character; "D3" gives ("1", "3"), "Sx" gives ("3",
  // "100000"), and a letter other than D, P or S passes through unchanged, so "X5" gives ("X",
  // "5").
  const int distance = field.mid(1).toInt(&ok);
  QString condition = field.left(1);
  if (condition == u"D")
    condition = QStringLiteral("1");
  else if (condition == u"P")
    condition = QStringLiteral("2");
  else if (condition == u"S")
    condition = QStringLiteral("3");
  return {condition, ok ? QString::number(distance) : QStringLiteral("100000")};
}

QByteArray readAll(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    fail(QStringLiteral("Cannot read %1").arg(QDir::toNativeSeparators(file)));
  return f.readAll();
}

// One deflate stream, zlib-wrapped or raw; nothing when the bytes are not one.
std::optional<QByteArray> inflateStream(const QByteArray& bytes, bool wrapped) {
  z_stream z{};
  // Window bits 15 expect a zlib header and trailer, and -15 reads raw deflate.
  if (inflateInit2(&z, wrapped ? 15 : -15) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  z.avail_in = static_cast<uInt>(bytes.size());
  QByteArray out;
  char buffer[64 * 1024];
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, static_cast<qsizetype>(sizeof buffer - z.avail_out));
    // Z_BUF_ERROR with no input left means the stream ended early; the loop stops and the result
    // is rejected below.
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  // Bytes left after the end of the stream also reject it, so the input must be exactly one
  // stream.
  const bool whole = status == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole) return std::nullopt;
  return out;
}

bool isZlibHeader(const QByteArray& b) {
  if (b.size() < 2) return false;
  const auto c0 = static_cast<unsigned char>(b[0]), c1 = static_cast<unsigned char>(b[1]);
  // The low nibble of the first byte must be 8 (deflate), and both bytes read as a big-endian
  // number must divide by 31; 0x78 0x9C gives 30876 = 31 × 996.
  return (c0 & 0x0F) == 8 && (c0 * 256 + c1) % 31 == 0;
}

}  // namespace

// The values come from the settings when present, else from the defaults below, and are used as
// UTF-8 bytes.
ModelArchivePasswords ModelArchivePasswordSettings() {
  const QString section = QStringLiteral("MODEL ARCHIVE");
  return {
      ReadIniString(section, QStringLiteral("Password"),
                    QStringLiteral("Q3hr_KWLMN:7T2R,Gxd-puYe=CVnqkwj8F"))
          .toUtf8(),
      ReadIniString(section, QStringLiteral("Older password"), QStringLiteral("H5w8D3")).toUtf8()};
}

EncodedRule EncodeRule(const QString& ruleEntry) {
  // value() gives empty text for missing fields, so a short entry never throws.
  const QStringList entry = ruleEntry.split(u'\t');
  EncodedRule r;
  r.category = entry.value(0);
  const QString text = entry.value(1);
  r.weight = entry.value(2);
  r.name = text.section(u' ', 0, 0);
  const int open = text.indexOf(u'[');
  const int close = open < 0 ? -1 : text.indexOf(u']', open + 1);
  // The body runs from the first "[" to the next "]", or to the end when there is no "]"; without
  // "[" it is empty.
  const QString body = open < 0 ? QString() : text.mid(open + 1, close < 0 ? -1 : close - open - 1);
  const QStringList tokens = body.split(kRuleSeparator);
  const int n = static_cast<int>(tokens.size());
  // The tokens are an operand, then operator and operand pairs, then the "/A" marker slot and the
  // conditions; 7 tokens give (7 - 3) / 2 = 2 pairs, and fewer than 3 give 0.
  r.pairs = std::max(0, (n - 3) / 2);
  const QStringList conditions = tokens.value(n - 1).split(u'/');
  QStringList fields{r.name, tokens.value(0), QString::number(r.pairs),
                     tokens.value(n - 2) == u"/A" ? QStringLiteral("1") : QStringLiteral("0"),
                     u'\\' + r.category + u'\\'};
  auto operand = [&r](const QString& word) {
    if (word.startsWith(u'#'))
      r.referenced << word.mid(1);
    else
      r.words << word;
  };
  // The first operand is sorted into words or referenced like the paired ones.
  operand(tokens.value(0));
  for (int k = 1; k <= r.pairs; ++k) {
    const QString op = tokens.value(2 * k - 1);
    const QString word = tokens.value(2 * k);
    operand(word);
    // Condition field k belongs to pair k; field 0 is never read here.
    const QString field = conditions.value(k);
    if (field.isEmpty()) r.emptyCondition = true;
    const auto [condition, distance] = conditionOf(field);
    fields << QString::number(RuleOperatorCode(op)) << word << condition << distance;
  }
  r.line = fields.join(u'\t');
  return r;
}

CategorizationInfo GetCategorizationInfo(const CategorizationInfoInput& in) {
  CategorizationInfo info;
  QStringList& out = info.lines;
  out << in.settingsSignature << in.settingsDescription;
  if (in.exclusionActive && in.model) {
    out << QStringLiteral("[Exclusion list]");
    out << in.model->exclusionList;
  }
  if (in.substitutionActive && in.model) {
    out << QStringLiteral("[Substitution list]");
    out << in.model->SubstitutionLines(u'\t');
  }
  if (in.categorizationActive && in.active && in.model) {
    QStringList categoryLines, plainRules, referencingRules, ruleWords;
    QSet<QString> referenced;
    // Rules first: an item needs to know whether its category is referenced.
    for (const QString& entry : in.active->RuleList) {
      const EncodedRule r = EncodeRule(entry);
      categoryLines << r.name + u'\t' + r.category + u'\t' + r.weight;
      for (const QString& word : r.words) ruleWords << word + u'\t' + word;
      if (r.referenced.isEmpty()) {
        // Prepending reverses the plain rules against RuleList, while referencing rules keep their
        // order and follow all plain ones.
        plainRules.prepend(r.line);
      } else {
        referencingRules << r.line;
        for (const QString& name : r.referenced) referenced.insert(name);
      }
      if (r.pairs > 4)
        info.warnings << r.name + QStringLiteral(
                                      " contains more than 4 conditions and may not be "
                                      "compatible with the SDK.");
      if (r.emptyCondition) info.emptyConditionRules << entry;
    }
    for (const ModelItem& item : in.active->ModelItemList) {
      // Rules stand in the rule lines; their texts are no entries.
      if (item.expression.startsWith(u'@')) continue;
      const QString entry = in.model->SanitizeEntryName(item.expression);
      // Items of a concealed category go only to the rule words, with the mark stripped, and never
      // to the category lines.
      if (item.category.contains(kConcealedMark)) {
        QString category = item.category;
        category.remove(kConcealedMark);
        ruleWords << entry + QStringLiteral("\t#") + category;
        continue;
      }
      categoryLines << entry + u'\t' + item.category + u'\t' + FormatWeight(item.weight);
      // Only items whose category some rule names with "#" appear as rule words.
      if (referenced.contains(item.category))
        ruleWords << entry + QStringLiteral("\t#") + item.category;
    }
    // Sorting without case also merges lines that differ only in case, keeping the first.
    sortUnique(categoryLines);
    sortUnique(ruleWords);
    out << QStringLiteral("[Categorization list]") << categoryLines;
    out << QStringLiteral("[Rules]") << plainRules << referencingRules;
    out << QStringLiteral("[Rule words]") << ruleWords;
  }
  // The word count is always written as 0.
  out << QStringLiteral("[Statistics]")
      << QStringLiteral("Cases\t") + QString::number(in.lastCaseCount) << QStringLiteral("Words\t0")
      << QStringLiteral("Processed\t") + number(in.processedTokens);

  QHash<QString, int> cases;
  QStringList inclusion;
  for (const auto& [text, n] : in.includedItems) {
    // insert overwrites, so for a repeated text the last count wins.
    cases.insert(text, n);
    inclusion << text;
  }
  if (in.active)
    for (const ModelItem& item : in.active->ModelItemList) inclusion << item.category;
  sortUnique(inclusion);
  out << QStringLiteral("[Inclusion list]");
  for (const QString& text : inclusion)
    if (text != u"@@") out << text + u'\t' + QString::number(cases.value(text, 0));
  return info;
}

void ZipStringList(const QStringList& lines, const QString& archive, const QString& extraFile,
                   const QString& versionText, const QString& workFolder,
                   const QByteArray& password) {
  const QString ansiFile = QDir(workFolder).filePath(kModelTextAnsi);
  const QString utf8File = QDir(workFolder).filePath(kModelTextUtf8);
  QByteArray ansi;
  // One CRLF-terminated ANSI line per input line.
  for (const QString& line : lines) ansi += toAnsi(line) + "\r\n";
  WriteFileReplacing(ansiFile, ansi);
  WriteFileReplacing(utf8File, EncodeUtf8Lines(lines, true));
  std::vector<ZipMemberFile> members{{kModelTextAnsi, ansiFile}, {kModelTextUtf8, utf8File}};
  // The extra file is added only when named and present, under its file name alone.
  if (!extraFile.isEmpty() && QFileInfo::exists(extraFile))
    members.push_back({QFileInfo(extraFile).fileName(), extraFile});
  ZipWriteOptions options;
  options.aesPassword = password;
  options.comment = toAnsi(
      versionText.isEmpty() ? QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)
                            : versionText);
  // The destructor deletes MODEL.TXT whether WriteZipArchive returns or throws; MODEL.TEXT stays
  // in the work folder.
  struct RemoveAnsi {
    QString file;
    ~RemoveAnsi() { QFile::remove(file); }
  } removeAnsi{ansiFile};
  WriteZipArchive(archive, members, options);
}

QStringList UnZipStringList(const QString& archive, const std::vector<QByteArray>& passwords) {
  const QString shown = QDir::toNativeSeparators(archive);
  std::vector<QByteArray> tries = passwords;
  // The empty password is tried last of all.
  tries.emplace_back();
  // The UTF-8 member is tried first, and MODEL.TXT only when MODEL.TEXT is missing or no password
  // opens it.
  for (const QString& member : {kModelTextUtf8, kModelTextAnsi}) {
    for (const QByteArray& password : tries) {
      const ZipMemberData r = ReadZipMember(archive, member, password);
      if (r.status == ZipReadStatus::NotAnArchive)
        fail(QStringLiteral("%1 is not a model archive (%2)").arg(shown, r.error));
      // A missing member skips the remaining passwords for it.
      if (r.status == ZipReadStatus::Missing) break;
      // Any other failed status moves on to the next password.
      if (r.status != ZipReadStatus::Ok) continue;
      if (member == kModelTextAnsi) return SplitLines(fromAnsi(r.data));
      return DecodeTextLines(r.data).lines;
    }
    // When no password opened the member, a further read decides: unless it reports the member
    // missing, the password is blamed.
    if (ReadZipMember(archive, member).status != ZipReadStatus::Missing)
      fail(QStringLiteral("Cannot open %1: the archive's password does not fit").arg(shown));
  }
  // This is reached only when both members are missing.
  fail(QStringLiteral("%1 is not a model archive (no model text)").arg(shown));
}

QStringList UnZipStringList(const QString& archive) {
  const ModelArchivePasswords p = ModelArchivePasswordSettings();
  // The current password is tried before the older one.
  return UnZipStringList(archive, {p.current, p.older});
}

QStringList ReadLemmatizationSource(const QString& source, const QString& workFolder) {
  const QString shown = QDir::toNativeSeparators(source);
  const QByteArray bytes = readAll(source);
  const QString listFile =
      QDir(workFolder).filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".lemm"));
  // A zip is extracted whole into the work folder and must hold the source's base name plus
  // ".lemm".
  if (bytes.startsWith("PK\x03\x04")) {
    const ZipExtractResult r =
        ExtractZip(source, workFolder, QString(), ZipOverwrite::Always, false);
    if (!r.ok || !QFileInfo::exists(listFile))
      fail(QStringLiteral("%1 is not a lemmatization list (%2)")
               .arg(shown,
                    r.error.isEmpty() ? QFileInfo(listFile).fileName() + " missing" : r.error));
    return ReadTextFileLines(listFile).lines;
  }
  std::optional<QByteArray> inflated;
  // zlib is tried only when the header fits; raw deflate is tried otherwise, or after zlib fails.
  if (isZlibHeader(bytes)) inflated = inflateStream(bytes, true);
  if (!inflated) inflated = inflateStream(bytes, false);
  if (inflated) return DecodeTextLines(*inflated).lines;
  // A NUL byte that is not part of a deflate stream rejects the file.
  if (bytes.contains('\0')) fail(QStringLiteral("%1 is not a lemmatization list").arg(shown));
  if (bytes.startsWith('[') || bytes.startsWith("\xEF\xBB\xBF["))
    return DecodeTextLines(bytes).lines;
  // Scrambled lines are single-byte text: they are taken apart as bytes.
  QByteArray plain = bytes;
  plain.replace("\r\n", "\n");
  QList<QByteArray> raw = plain.split('\n');
  // A final newline would leave an empty last piece; dropping it keeps line indices equal to the
  // scrambled ones.
  if (!raw.isEmpty() && raw.last().isEmpty()) raw.removeLast();
  QStringList lines;
  lines.reserve(raw.size());
  for (int i = 0; i < raw.size(); ++i)
    lines << fromAnsi(UnscrambleString(raw[i], static_cast<quint16>(i)));
  return lines;
}

QStringList MergeLemmaExceptions(const QStringList& list, const QStringList& exceptions) {
  int end = 1;
  while (end < list.size() && list[end].contains(QStringLiteral("[INFLECT"))) ++end;
  QStringList merged = list.mid(1, std::max(0, end - 1));
  for (const QString& exception : exceptions) {
    const int eq = exception.indexOf(u'=');
    // Lines without "=" or starting with it are skipped.
    if (eq < 1) continue;
    // The key keeps its "=", so "ab=x" replaces lines starting with "ab=" but not "abc=".
    const QString key = exception.left(eq + 1);
    merged.erase(std::remove_if(merged.begin(), merged.end(),
                                [&key](const QString& l) { return l.startsWith(key); }),
                 merged.end());
    merged << exception;
  }
  // This sort is case-sensitive, unlike sortUnique.
  merged.sort();
  merged.prepend(QStringLiteral("[EXCEPTIONS]"));
  // The lines after the block, the list's last line excepted; a list with
  // nothing between the block and its last line adds nothing here.
  for (int i = end; i < list.size() - 1; ++i) merged << list[i];
  return merged;
}

void PackLemmatizationList(const QString& source, const QString& target,
                           const QString& lexiconFolder, const QString& workFolder) {
  const QString name = QFileInfo(source).completeBaseName();
  const QString exceptionsFile = QDir(lexiconFolder).filePath(name + QStringLiteral(".lex"));
  const QString listFile = QDir(workFolder).filePath(name + QStringLiteral(".lemm"));
  const QString mergedFile =
      QDir(workFolder).filePath(QFileInfo(target).completeBaseName() + QStringLiteral(".lemm"));
  struct RemoveWorkFiles {
    QStringList files;
    ~RemoveWorkFiles() {
      for (const QString& f : files) {
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(f);
      }
    }
  } cleanup{{listFile, mergedFile}};
  QStringList list = ReadLemmatizationSource(source, workFolder);
  WriteFileReplacing(listFile, EncodeUtf8Lines(list, true));
  QString packed = listFile;
  // Without a ".lex" file the unmerged list is packed.
  if (QFileInfo::exists(exceptionsFile)) {
    list = MergeLemmaExceptions(list, ReadTextFileLines(exceptionsFile).lines);
    WriteFileReplacing(mergedFile, EncodeUtf8Lines(list, true));
    packed = mergedFile;
  }
  // The single member is named after the packed file: the source's name, or the target's name when
  // exceptions were merged.
  WriteZipArchive(target, {{QFileInfo(packed).fileName(), packed}});
}

}  // namespace vx
