/*
 * Turns mail from an mbox file or a mail store into a project table, in two phases. First each
 * message is flattened into one record: its field values joined by a separator character and
 * appended as raw UTF-16 to a private temporary work file, indexed by offset and length. While
 * records are collected, `NoteEmailValue` widens string fields to their longest value and turns
 * over-long ones into blobs. `CreateMailProjectTable` then defines the columns from those measured
 * fields. It reads each record back, splits it and writes typed values to `HLDProj.DBF`, then
 * writes the variable list and options file. `TMbox` drives the mbox path; `FillFolderTree` and
 * `TPstImport` drive the store path. The work file must be created before collecting and is read
 * only after collecting ends.
 */
#include "import/MailImport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "import/HtmlToRtf.h"
#include "import/MboxParser.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// Separates values inside a work-file record. Any occurrence inside a value is turned into a space
// before joining, so `SplitRecord` never meets a stray one.
constexpr QChar kSeparator(0x001E);

// Upper-case ASCII only; `MakeEmailFieldName` upper-cases its input first.
bool isAsciiLetter(QChar c) { return c >= u'A' && c <= u'Z'; }

// Progress at most every half second (or `interval` ms).
class Throttle {
 public:
  // The timer starts at construction, so the first `due()` is true only after one full interval
  // (500 ms by default), not on the first call.
  explicit Throttle(int interval = 500) : interval_(interval) { timer_.start(); }
  bool due() {
    if (timer_.elapsed() < interval_) return false;
    timer_.restart();
    return true;
  }

 private:
  QElapsedTimer timer_;
  int interval_;
};

// Counts days from 1899-12-30, with the time of day as a fraction. Example: 1900-01-01 at 12:00
// gives 2 + 43200000/86400000 = 2.5.
double mailImportDayNumber(const QDateTime& moment) {
  return double(QDate(1899, 12, 30).daysTo(moment.date())) +
         double(moment.time().msecsSinceStartOfDay()) / 86400000.0;
}

}  // namespace

// Builds an upper-case field name of at most ten characters from letters, ASCII digits and
// underscores, unique against `used`. Example: "Sent To" becomes "SENT_TO"; if that is taken,
// "SENT_TO1".
QString MakeEmailFieldName(const QString& given, const QStringList& used) {
  QString name = given.toUpper();
  while (name.size() >= 2 && !isAsciiLetter(name[0])) name.remove(0, 1);
  for (int i = 1; i < name.size(); ++i) {
    const QChar c = name[i];
    if (!(c.isDigit() && c.unicode() < 128) && !isAsciiLetter(c) && c != u'_') name[i] = u'_';
  }
  // Two passes collapse a run of up to four underscores to one: "____" becomes "__", then "_".
  name.replace(QStringLiteral("__"), QStringLiteral("_"));
  name.replace(QStringLiteral("__"), QStringLiteral("_"));
  name = name.left(10);
  // Truncation can leave a trailing underscore, e.g. "ABCDEFGHI_" becomes "ABCDEFGHI".
  if (name.endsWith(u'_')) name.chop(1);
  // A repeated name gets a number at its end, within the ten characters.
  const QString stem = name;
  // The stem is shortened by the number's width to stay within ten characters: suffix 1 keeps nine
  // characters of the stem, suffix 10 keeps eight.
  for (int i = 1; used.contains(name); ++i) {
    const QString number = QString::number(i);
    name = stem.left(10 - number.size()) + number;
  }
  return name;
}

// The address prefixes are anchored at the start and loopback must match exactly, but "localhost"
// matches anywhere in the text.
bool IsLocalAddress(const QString& address) {
  // Private ranges are told by the address's first numbers, not by text found inside it.
  static const QRegularExpression local(QStringLiteral(
      R"(^(127\.0\.0\.1$|10\.|172\.1[6-9]\.|172\.2[0-9]\.|172\.3[0-1]\.|192\.168\.)|localhost)"));
  return local.match(address).hasMatch();
}

// Looks only at "Received:" lines, taking each dotted quad that is bounded by a space, parenthesis
// or bracket. The bounding characters are stripped. The result is the last non-local address in
// header order, or empty when none is found.
QString ExtractSenderIP(const QString& headers) {
  static const QRegularExpression lines(QStringLiteral("^Received: .*"),
                                        QRegularExpression::MultilineOption);
  static const QRegularExpression quad(QStringLiteral(
      R"([ \(\[](25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.)"
      R"((25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)[ \)\]])"));
  QString result;
  for (auto l = lines.globalMatch(headers); l.hasNext();) {
    const QString line = l.next().captured(0);
    for (auto m = quad.globalMatch(line); m.hasNext();) {
      QString address = m.next().captured(0).trimmed();
      if (!address.isEmpty() && !address.front().isDigit()) address.remove(0, 1);
      if (!address.isEmpty() && !address.back().isDigit()) address.chop(1);
      if (!IsLocalAddress(address)) result = address;
    }
  }
  return result;
}

// Always returns exactly `count` parts. The last part takes the rest of the record, and missing
// parts are filled with empty strings. Example: "a␞b" with count 3 gives "a", "b", "". Count 0
// gives an empty list.
QStringList SplitRecord(const QString& record, int count) {
  QStringList out;
  qsizetype start = 0;
  for (int i = 0; i < count; ++i) {
    if (i == count - 1) {
      out << record.mid(start);
      break;
    }
    const qsizetype end = record.indexOf(kSeparator, start);
    if (end < 0) {
      out << record.mid(start);
      start = record.size();
      while (out.size() < count) out << QString();
      break;
    }
    out << record.mid(start, end - start);
    start = end + 1;
  }
  return out;
}

// Only string fields are measured. A value longer than 254 characters switches the field to blob,
// after which later values no longer change its length.
void NoteEmailValue(TEmailField& field, const QString& value) {
  if (field.FType != efkString) return;
  if (value.size() > field.iLength) field.iLength = int(value.size());
  if (field.iLength > 254) field.FType = efkBlob;
}

QString PlainTextToHtml(const QString& text) {
  // Escaping comes first so that text which looks like markup stays literal. CRLF is replaced
  // before lone CR and LF, so each pair yields one `<br>`.
  QString html = text.toHtmlEscaped();
  html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
  html.replace(u'\r', QStringLiteral("<br>"));
  html.replace(u'\n', QStringLiteral("<br>"));
  return QStringLiteral("<html>") + html + QStringLiteral("</html>");
}

QString EncodedRtfOfHtml(const QString& given) {
  try {
    QString html = given;
    // Four numeric character references are replaced with plain ASCII punctuation before
    // conversion.
    html.replace(QStringLiteral("&#8217;"), QStringLiteral("'"));
    html.replace(QStringLiteral("&#8211;"), QStringLiteral("-"));
    html.replace(QStringLiteral("&#8220;"), QStringLiteral("\""));
    html.replace(QStringLiteral("&#8221;"), QStringLiteral("\""));
    // The text is already decoded: the byte-order mark outweighs a charset the HTML declares.
    const QByteArray rtf = HtmlToRtfString("\xEF\xBB\xBF" + html.toUtf8(), QByteArray(), -1);
    // Base64 keeps the RTF bytes as text inside a record; fields marked `FEncoded` are decoded
    // back when the table is written. Any exception during conversion yields an empty value.
    return QString::fromLatin1(rtf.toBase64());
  } catch (...) {
    return QString();
  }
}

QString RecordDateText(const std::optional<QDateTime>& moment) {
  // A missing or invalid moment gives an empty value. Otherwise it is written as local-time ISO
  // text, which `CreateMailProjectTable` parses back.
  if (!moment || !moment->isValid()) return QString();
  return moment->toLocalTime().toString(Qt::ISODate);
}

// ---------------------------------------------------------------------------------------------

MailRecordFile::MailRecordFile() = default;
// Clearing removes the work file and its temporary directory.
MailRecordFile::~MailRecordFile() { clear(); }

// Starts over with a fresh work file. It lives in a new directory with a random suffix, under the
// work folder or under the system temp folder when the work folder is unset or missing. The
// directory is opened to its owner only. Returns false when the directory or the file cannot be
// made.
bool MailRecordFile::create() {
  clear();
  QString base = programFolders().WorkFolder;
  if (base.isEmpty() || !QFileInfo(base).isDir()) base = QDir::tempPath();
  dir_ = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("mail-XXXXXX")));
  if (!dir_->isValid()) {
    dir_.reset();
    return false;
  }
  QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  file_.setFileName(dir_->filePath(RandomId12()));
  return file_.open(QIODevice::ReadWrite | QIODevice::Truncate);
}

void MailRecordFile::clear() {
  index_.clear();
  // The file is closed before it is removed, and the temporary directory goes last once it is
  // empty.
  if (file_.isOpen()) file_.close();
  if (!file_.fileName().isEmpty()) file_.remove();
  dir_.reset();
}

// Seeks to the end each time because `record()` moves the file position. Example: a 5-character
// record at offset 0 takes 10 bytes, and the next one starts at 10. A short write throws.
void MailRecordFile::append(const QString& record) {
  const qint64 at = file_.size();
  file_.seek(at);
  const qint64 bytes = qint64(record.size()) * 2;
  if (file_.write(reinterpret_cast<const char*>(record.utf16()), bytes) != bytes)
    throw std::runtime_error("The work file cannot be written: " +
                             file_.errorString().toStdString());
  index_.emplace_back(at, int(record.size()));
}

QString MailRecordFile::record(int i) {
  // `at()` throws `std::out_of_range` for an index that was never appended. A zero-length entry
  // comes back as an empty string, which the table writer skips.
  const auto [offset, length] = index_.at(size_t(i));
  if (offset < 0 || length <= 0) return QString();
  file_.seek(offset);
  const QByteArray bytes = file_.read(qint64(length) * 2);
  return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

// ---------------------------------------------------------------------------------------------

void CreateMailProjectTable(TFieldArray& fields, MailRecordFile& records, const QString& folder,
                            const MailTableLayout& layout) {
  // With the CHAR string type, variables are typed `ftString` and the list and options files are
  // written as Latin-1 or ANSI.
  const bool legacy =
      projectState().StringFieldType.compare(QLatin1String("CHAR"), Qt::CaseInsensitive) == 0;
  // Column 0 holds a random ten-character key per row. Its name is reserved first so that no mail
  // field can be given it.
  QStringList used{QStringLiteral("R3C_N0")};
  VariableList list;
  ClearFieldList();
  AddFieldDefinition(QStringLiteral("R3C_N0"), QStringLiteral("C"), 10, 0);
  std::vector<TEmailField*> selected;
  // Column i+1 takes the i-th value of each record, so records must hold the selected fields'
  // values in this same order.
  for (TEmailField& f : fields) {
    if (!f.selected) continue;
    selected.push_back(&f);
    f.sName = MakeEmailFieldName(f.internalName, used);
    used << f.sName;
    VariableInfo& info = list.append(f.sName);
    info.ShortDesc = f.sDescription;
    info.ImportMark = 1;
    switch (f.FType) {
      case efkBlob:
        AddFieldDefinition(f.sName, QStringLiteral("T"), 10, 0);
        info.FieldType = ftBlob;
        break;
      case efkInteger:
        AddFieldDefinition(f.sName, QStringLiteral("I"), 4, 0);
        info.FieldType = ftInteger;
        break;
      case efkDateTime:
        AddFieldDefinition(f.sName, QStringLiteral("Z"), 8, 0);
        info.FieldType = ftDateTime;
        break;
      default:
        // The width is the longest value noted while collecting, and at least 1.
        AddFieldDefinition(f.sName, projectState().StringFieldType, std::max(1, f.iLength), 0);
        info.FieldType = legacy ? ftString : ftWideString;
        break;
    }
  }
  const QString table = folder + QStringLiteral("HLDProj.DBF");
  XbaseTable out;
  if (!CreateDataTable(out, table, false)) throw std::runtime_error("The table cannot be created.");
  out.tableName = table;
  out.exclusive = true;
  if (!out.active()) out.open();
  Throttle throttle;
  // `total` only scales the progress bar; clamping it to 1 avoids a zero divisor.
  const int total = std::max(1, records.count());
  try {
    for (int r = 0; r < records.count(); ++r) {
      if (throttle.due())
        interaction().showProgress(QStringLiteral("Creating Verbolex project"), false,
                                   100.0 * (r + 1) / total);
      const QString record = records.record(r);
      // An empty record adds no row.
      if (record.isEmpty()) continue;
      const QStringList values = SplitRecord(record, int(selected.size()));
      out.append();
      out.setString(0, RandomId12().left(10));
      for (size_t i = 0; i < selected.size(); ++i) {
        const TEmailField& f = *selected[i];
        const QString& v = values[qsizetype(i)];
        // An empty value leaves the column unset.
        if (v.isEmpty()) continue;
        const int column = int(i) + 1;
        switch (f.FType) {
          case efkBlob:
            // Encoded blobs hold base64 RTF; any other blob text goes through `EncodeForRichEdit`.
            if (f.FEncoded)
              out.setBytes(column, QByteArray::fromBase64(v.toLatin1()));
            else
              out.setBytes(column, EncodeForRichEdit(v));
            break;
          case efkInteger:
            out.setInteger(column, v.toLongLong());
            break;
          case efkDateTime: {
            const QDateTime moment = QDateTime::fromString(v, Qt::ISODate);
            // A date that does not parse leaves the column empty.
            if (moment.isValid()) out.setDayNumber(column, mailImportDayNumber(moment));
            break;
          }
          default:
            out.setString(column, v);
            break;
        }
      }
      out.post();
    }
  } catch (...) {
    // The table is closed and progress is cleared before the error is passed on.
    out.close();
    interaction().showProgress(QString(), false, 0);
    throw;
  }
  out.close();
  interaction().showProgress(QString(), false, 0);
  WriteVariableListFile(list, folder + QStringLiteral("HLDProj.STR"), layout.listsInAnsi || legacy);
  const QString options = folder + QStringLiteral("HLDProj.VPJ");
  // An existing options file is kept. A new one gets each line ended with CRLF, in Latin-1 for the
  // legacy type and UTF-8 otherwise.
  if (!QFileInfo::exists(options)) {
    QFile f(options);
    if (f.open(QIODevice::WriteOnly)) {
      const QString text = layout.optionLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
      f.write(legacy ? text.toLatin1() : text.toUtf8());
    }
  }
}

// ---------------------------------------------------------------------------------------------

const QStringList& TMbox::FieldLabels() {
  // A label's position is the field id that `BuildEmailFields` stores in `sID` and `MboxToHLD`
  // switches on.
  static const QStringList labels{"From", "Sent To",          "CC", "Subject", "Date",
                                  "Body", "Sender IP Address"};
  return labels;
}

namespace {
const QStringList& mboxVariables() {
  // Kept parallel to the labels; these become column names through `MakeEmailFieldName`.
  static const QStringList names{"FROM", "SENT_TO", "CC", "SUBJECT", "DATE", "BODY", "IP"};
  return names;
}
}  // namespace

void TMbox::Clear() {
  FCountField = 0;
  FCountRecord = 0;
  FFields.clear();
  records_.clear();
}

// Text that does not parse gives 0 and so picks "From". Out-of-range indexes are skipped, and
// repeats become separate fields. Date is typed datetime and Body an encoded blob.
void TMbox::BuildEmailFields(const QStringList& indexes) {
  FFields.clear();
  for (const QString& text : indexes) {
    const int index = text.toInt();
    if (index < 0 || index >= FieldLabels().size()) continue;
    TEmailField f;
    f.sName = f.sDescription = FieldLabels()[index];
    f.internalName = mboxVariables()[index];
    f.sID = QString::number(index);
    if (index == 4) f.FType = efkDateTime;
    if (index == 5) {
      f.FType = efkBlob;
      f.FEncoded = true;
    }
    FFields.push_back(f);
  }
  FCountField = int(FFields.size());
}

// The order matters: work file, then fields, then reading, then the table. It throws when the work
// file cannot be made, the mbox cannot be opened or the table cannot be created; otherwise it
// returns true.
bool TMbox::MboxToHLD(const QString& mboxFile, const QStringList& fieldIndexes,
                      const QString& targetFolder) {
  if (!records_.create()) throw std::runtime_error("The work file cannot be created.");
  BuildEmailFields(fieldIndexes);
  FCountRecord = 0;
  Throttle throttle;
  const QString caption = QStringLiteral("Import Mbox");
  const auto each = [&](const mbox::MailMessage& m) {
    ++FCountRecord;
    QStringList values;
    for (TEmailField& f : FFields) {
      QString v;
      switch (f.sID.toInt()) {
        case 0:
          v = QString::fromStdString(m.from);
          break;
        case 1:
        case 2:
          // Each address is followed by CRLF, e.g. two recipients give "a\r\nb\r\n".
          for (const std::string& a : f.sID == u"1" ? m.to : m.cc)
            v += QString::fromStdString(a) + QStringLiteral("\r\n");
          break;
        case 3:
          v = QString::fromStdString(m.subject);
          break;
        case 4:
          // The Unix time is read as UTC and stored as local-time text.
          if (m.hasDate) v = RecordDateText(QDateTime::fromSecsSinceEpoch(m.unixTime, Qt::UTC));
          break;
        case 5: {
          const QString body = QString::fromStdString(m.body);
          // An empty plain body stays empty; a non-empty plain body is wrapped as HTML before
          // conversion.
          if (!m.bodyIsHtml && body.isEmpty()) break;
          v = EncodedRtfOfHtml(m.bodyIsHtml ? body : PlainTextToHtml(body));
          break;
        }
        case 6:
          v = ExtractSenderIP(QString::fromStdString(m.extraHeaders));
          break;
      }
      v.replace(kSeparator, u' ');
      NoteEmailValue(f, v);
      values << v;
    }
    records_.append(values.join(kSeparator));
    return !bStopped;
  };
  const auto progress = [&](std::int64_t at, std::int64_t size) {
    if (throttle.due())
      interaction().showProgress(caption, false, size > 0 ? 100.0 * double(at) / double(size) : 0);
  };
  const mbox::ReadResult read =
      mbox::ReadMbox(QFile::encodeName(mboxFile).toStdString(), each, progress);
  // Progress is cleared before the open check, so a failure does not leave it on screen.
  interaction().showProgress(QString(), false, 0);
  if (!read.opened) throw std::runtime_error(("Cannot open " + mboxFile).toStdString());
  MailTableLayout layout;
  layout.optionLines = {"[DATA]",
                        "Single=0",
                        "",
                        "[OPTIONS]",
                        "Description={FROM} - {SUBJECT}",
                        "Case Tree=1",
                        "Case Panel=33",
                        "Variable Panel=33"};
  layout.listsInAnsi = true;
  CreateMailProjectTable(FFields, records_, targetFolder, layout);
  // The work file is removed once the table is written.
  records_.clear();
  return true;
}

// ---------------------------------------------------------------------------------------------

MailFolderTree FillFolderTree(MailStoreSource& source) {
  // Walks each store's folders recursively through `below`, opening each store before listing it.
  // Every node carries its store's id. The first store error ends the walk: the error text is
  // kept, along with the stores already read.
  MailFolderTree tree;
  std::function<QList<MailFolderNode>(const QString&, const QString&)> below =
      [&](const QString& store, const QString& parent) {
        QList<MailFolderNode> nodes;
        for (const TFolderHead& head : source.folders(store, parent)) {
          MailFolderNode node;
          node.head = head;
          node.head.StoreID = store;
          if (head.HasSubFolders) node.children = below(store, head.ID);
          nodes << node;
        }
        return nodes;
      };
  for (const MailStoreHead& store : source.stores()) {
    try {
      source.openStore(store.ID);
      MailFolderNode top;
      top.isStore = true;
      top.head.ID = store.ID;
      top.head.StoreID = store.ID;
      top.head.DisplayName = store.DisplayName;
      top.children = below(store.ID, QString());
      tree.stores << top;
    } catch (const MailStoreError& e) {
      tree.error = QString::fromUtf8(e.what());
      break;
    }
  }
  return tree;
}

const QStringList& TPstImport::FieldLabels() {
  // A label's position is the case `ExportFolderMessages` switches on, so order matters.
  static const QStringList labels{"Folder",  "From Name", "From Email", "Sent To",
                                  "CC",      "BCC",       "Subject",    "Received Time",
                                  "Sent On", "Body",      "Importance", "Sender IP Address"};
  return labels;
}

const QStringList& TPstImport::InternalNames() {
  static const QStringList names{"Folder",  "From_Name", "From_Email", "Sent_To",
                                 "CC",      "BCC",       "Subject",    "Received",
                                 "Sent_On", "Body",      "Importance", "From_IP"};
  return names;
}

bool TPstImport::ResetImport() {
  // Empties the fields and count and starts a fresh work file; false when the work file cannot be
  // made.
  fields.clear();
  total_ = 0;
  return records_.create();
}

// Each field's position picks the message property. Unselected fields add nothing, so a record
// holds only selected values, in field order. A message that cannot be read, or whose values are
// all empty, adds no record. Progress is taken against `total_` across all folders.
void TPstImport::ExportFolderMessages(MailStoreSource& source, const TFolderHead& folder) {
  Throttle throttle;
  for (int index = 0; index < folder.MsgCount; ++index) {
    if (throttle.due())
      interaction().showProgress(QStringLiteral("Import From ") + folder.DisplayName, false,
                                 100.0 * records_.count() / std::max(1, total_));
    const std::optional<MailStoreMessage> m = source.message(folder, index);
    if (!m) continue;
    QStringList values;
    bool any = false;
    for (size_t i = 0; i < fields.size(); ++i) {
      TEmailField& f = fields[i];
      if (!f.selected) continue;
      QString v;
      switch (int(i)) {
        case 0:
          v = folder.DisplayName;
          break;
        case 1:
          v = m->senderName;
          break;
        case 2:
          v = m->senderEmail;
          break;
        case 3:
          v = m->displayTo;
          break;
        case 4:
          v = m->displayCc;
          break;
        case 5:
          v = m->displayBcc;
          break;
        case 6:
          v = m->subject;
          break;
        case 7:
          v = RecordDateText(m->received);
          break;
        case 8:
          v = RecordDateText(m->sentOn);
          break;
        case 9:
          // The RTF body is preferred, then HTML, then plain text.
          if (!m->rtfBody.isEmpty())
            v = QString::fromLatin1(m->rtfBody.toBase64());
          else if (!m->htmlBody.isEmpty())
            v = EncodedRtfOfHtml(DecodeHtmlBytes(m->htmlBody, -1));
          else if (!m->plainBody.isEmpty())
            v = EncodedRtfOfHtml(PlainTextToHtml(m->plainBody));
          break;
        case 10:
          // Takes the low seven bits of the importance, or 1 when the message has none.
          v = QString::number(m->importance ? (*m->importance & 0x7F) : 1);
          break;
        case 11:
          v = ExtractSenderIP(m->transportHeaders);
          break;
      }
      v.replace(kSeparator, u' ');
      if (!v.isEmpty()) {
        any = true;
        NoteEmailValue(f, v);
      }
      values << v;
    }
    if (any) records_.append(values.join(kSeparator));
  }
}

QString TPstImport::Import(MailStoreSource& source, const std::vector<bool>& selected,
                           const QList<MailFolderNode>& checked, const QString& targetFolder) {
  fields.clear();
  for (int i = 0; i < FieldLabels().size(); ++i) {
    TEmailField f;
    f.sName = f.sDescription = FieldLabels()[i];
    f.internalName = InternalNames()[i];
    // Entries past the end of `selected` count as unselected.
    f.selected = i < int(selected.size()) && selected[size_t(i)];
    if (i == 7 || i == 8) f.FType = efkDateTime;
    if (i == 10) f.FType = efkInteger;
    if (i == 9) {
      f.FType = efkBlob;
      f.FEncoded = true;
    }
    fields.push_back(f);
  }
  if (std::none_of(fields.begin(), fields.end(), [](const TEmailField& f) { return f.selected; }))
    return QStringLiteral("No field selected.");
  QList<TFolderHead> folders;
  for (const MailFolderNode& n : checked)
    if (!n.isStore) folders << n.head;
  if (folders.isEmpty()) return QStringLiteral("No Folder selected.");
  total_ = 0;
  for (const TFolderHead& f : folders) total_ += f.MsgCount;
  if (total_ == 0) return QStringLiteral("No Emails.");
  if (!records_.create()) return QStringLiteral("Unable to retrieve emails.");
  QString opened;
  QString message;
  for (const TFolderHead& f : folders) {
    try {
      // A store is opened only when it differs from the previous folder's, so consecutive folders
      // of the same store share one opening.
      if (f.StoreID != opened) {
        source.openStore(f.StoreID);
        opened = f.StoreID;
      }
      ExportFolderMessages(source, f);
    } catch (const MailStoreError& e) {
      // The first store error stops every later folder and becomes the result.
      message = QString::fromUtf8(e.what());
      break;
    }
  }
  interaction().showProgress(QString(), false, 0);
  if (!message.isEmpty()) return message;
  // Folders can report messages that yield no record; that case ends here.
  if (records_.count() == 0) return QStringLiteral("Unable to retrieve emails.");
  MailTableLayout layout;
  layout.optionLines = {"[DATA]",
                        "Single=0",
                        "",
                        "[OPTIONS]",
                        "Description={FROM_NAME} - {SUBJECT}",
                        "Group=FOLDER\t<none>",
                        "Case Tree=1",
                        "Case Panel=33",
                        "Variable Panel=33"};
  try {
    CreateMailProjectTable(fields, records_, targetFolder, layout);
  } catch (const std::exception&) {
    // Any error creating the table is reported as this message.
    return QStringLiteral("Unable to create the project.");
  }
  return QString();
}

}  // namespace vx
