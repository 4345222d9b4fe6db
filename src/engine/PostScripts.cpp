/*
 * Loads, saves and runs Python or R scripts kept as .vscr files, whose leading #VAR, #DESC, #DATA
 * and #TYPE lines describe the variables, description, requested data and language.
 * ParseScriptText and ScriptFileBytes convert between that text and ScriptFile. BuildOptionForm
 * turns the variables, plus values remembered in Scripts.ini, into the fields of an option form.
 * RunTheScript checks the interpreter and the file, asks for options through the environment
 * callbacks and turns the answers into assignment lines. It then exports the requested
 * tab-separated data files into the run folder, hands the script to the interpreter and imports
 * its results as reports. Smaller helpers run a script on one text, save function files and encode
 * texts for one-line batch storage.
 */
#include "engine/PostScripts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <charconv>
#include <cmath>

#include "data/DataModule.h"
#include "data/ReportStore.h"
#include "engine/Preprocess.h"
#include "engine/TW_LB_Interface.h"
#include "platform/AnsiCodec.h"
#include "platform/IniFile.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"
#include "services/WorkFolder.h"

namespace vx {

// Stores the message as UTF-8 through toStdString, which is why callers turn what() back with
// QString::fromUtf8.
ScriptValueError::ScriptValueError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

namespace {

// Line break used in every file and generated script text written here.
const QString kCrLf = QStringLiteral("\r\n");

// Turns CRLF and lone CR into LF before splitting, so "a\r\nb\rc" gives a, b and c. A text ending
// in a line break yields an empty last element.
QStringList splitLines(const QString& text) {
  QString t = text;
  t.replace(kCrLf, QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  return t.split(u'\n');
}

// A field enclosed in double quotes loses them; a list of quoted options (quotes inside
// too) is left as it is.
QString stripQuotes(QString field) {
  // For "\"x\"" this returns x, while "\"a\";\"b\"" stays unchanged because of its inner quotes.
  if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"') &&
      !field.mid(1, field.size() - 2).contains(u'"'))
    return field.mid(1, field.size() - 2);
  return field;
}

}  // namespace

// The position in this list is the numeric type code of #VAR lines: ParseScriptText maps a code
// from 0 to 6 to the name at that index.
const QStringList& ScriptVarTypeNames() {
  static const QStringList names = {"Integer",         "Floating point",  "String",
                                    "Boolean",         "List of options", "Section",
                                    "Project variable"};
  return names;
}

// Captions of data types; OfferedProjectVariables matches a data type text only by the substrings
// "Str", "Num" and "Dat".
const QStringList& ScriptDataTypeNames() {
  static const QStringList names = {"Any type", "Numeric", "String or Nominal/Ordinal",
                                    "Date/Time"};
  return names;
}

// A digit string gives its value only from 0 to 6; an English name gives its index; a few names in
// other languages and partial matches are also accepted. Anything else gives -1, which callers
// treat as an unknown type.
int ScriptVarKindOf(const QString& typeText) {
  const QString t = typeText.trimmed();
  bool isNumber = false;
  const int n = t.toInt(&isNumber);
  if (isNumber) return n >= 0 && n <= 6 ? n : -1;
  const int named = ScriptVarTypeNames().indexOf(t);
  if (named >= 0) return named;
  if (t == u"Entier") return svInteger;
  if (t == u"Virgule flotante") return svFloat;
  if (t == u"Cha\u00eene" || t == u"Cadenas") return svString;
  // Partial matches come after the exact names, so any other text containing "Boo" counts as
  // Boolean.
  if (t.contains(u"Boo")) return svBoolean;
  if (t.contains(u"Lis")) return svList;
  if (t.contains(u" var")) return svProjectVariable;
  if (t == u"Section") return svSection;
  return -1;
}

// --- Files ------------------------------------------------------------------------------------

QString ScriptsFolder() {
  // Falls back to the Scripts subfolder of PublicMakerFolder when no shared scripts folder is set.
  // The result always ends with a slash so that names can be appended.
  QString folder = programFolders().SharedScriptsFolder;
  if (folder.isEmpty()) folder = programFolders().PublicMakerFolder + QStringLiteral("Scripts/");
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

QString ScriptFilePath(const QString& name) {
  // completeBaseName drops any folder and only the last extension, so "x/my.test.vscr" maps to
  // ScriptsFolder() plus "my.test.vscr".
  return ScriptsFolder() + QFileInfo(name).completeBaseName() + QStringLiteral(".vscr");
}

// Lists the .vscr files of the scripts folder, sorted by name, without their extension.
QStringList ListScriptNames() {
  QStringList names;
  for (const QFileInfo& info :
       QDir(ScriptsFolder()).entryInfoList({QStringLiteral("*.vscr")}, QDir::Files, QDir::Name))
    names << info.completeBaseName();
  return names;
}

bool IsPlainScriptName(const QString& name) {
  // Rejects blank names, names beginning with a dot, and names containing "..", control characters
  // or the listed file-name characters, slashes included, so a valid name holds no path parts.
  if (name.trimmed().isEmpty() || name.startsWith(u'.') || name.contains(QStringLiteral("..")))
    return false;
  for (const QChar c : name)
    if (c.unicode() < 32 || QStringLiteral("*/:<>?\\|\"").contains(c)) return false;
  return true;
}

// A UTF-8 byte order mark selects UTF-8 with the mark dropped, and a UTF-16 mark selects the
// matching UTF-16 decoder. Anything else is read with the ANSI code page through fromAnsi.
QString DecodeScriptBytes(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf16));
    QString text = decoder(bytes);
    // The mark is removed here in case the decoder leaves it in the text.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
  }
  return fromAnsi(bytes);
}

// Tagged lines at the top fill the variables, description, data code and type. The rest, less one
// leading and one trailing empty line, becomes the body joined with CRLF.
ScriptFile ParseScriptText(const QString& text) {
  ScriptFile script;
  // Clears any default, so a script without a #TYPE line has an empty type, which IsPythonType
  // treats as Python.
  script.type.clear();
  QStringList lines = splitLines(text);
  static const QString tags[] = {QStringLiteral("#VAR "), QStringLiteral("#DESC "),
                                 QStringLiteral("#DATA "), QStringLiteral("#TYPE ")};
  // The header is the leading run of tagged lines: a body line that happens to
  // hold a tag (in a comment or a string) stays in the body.
  qsizetype header = 0;
  for (; header < lines.size(); ++header) {
    const QString& line = lines[header];
    int tag = -1;
    // The first tag found anywhere in the line wins, checked in the order VAR, DESC, DATA, TYPE.
    for (int t = 0; t < 4 && tag < 0; ++t)
      if (line.contains(tags[t])) tag = t;
    if (tag < 0) break;
    switch (tag) {
      case 0: {
        // Fields after "#VAR " are split on tabs or pipes and fill name, type, prompt,
        // description, options and returned in that order. Missing fields stay empty and extra
        // ones are ignored.
        const QStringList fields = line.mid(5).split(QRegularExpression(QStringLiteral("[\t|]")));
        ScriptVariable v;
        QString* cells[] = {&v.name, &v.type, &v.prompt, &v.description, &v.options, &v.returned};
        for (int f = 0; f < 6 && f < fields.size(); ++f) *cells[f] = stripQuotes(fields[f]);
        bool isNumber = false;
        const int n = v.type.trimmed().toInt(&isNumber);
        // A numeric type code is stored as its English name, e.g. "2" becomes "String"; codes
        // outside 0 to 6 stay as written.
        if (isNumber && n >= 0 && n <= 6) v.type = ScriptVarTypeNames()[n];
        script.variables.push_back(v);
        break;
      }
      case 1:
        // Each #DESC line adds one line ending in CRLF, so the description keeps a trailing line
        // break.
        script.description += line.mid(6) + kCrLf;
        break;
      case 2:
        // At most ten characters of the data code are kept; ParseDataCode reads only the first
        // seven.
        script.dataCode = line.mid(6, 10);
        break;
      case 3:
        // Up to twenty characters after the tag, trimmed.
        script.type = line.mid(6, 20).trimmed();
        break;
    }
  }
  lines = lines.mid(header);
  // Drops the blank line that ScriptFileBytes writes between header and body.
  if (!lines.isEmpty() && lines.first().isEmpty()) lines.removeFirst();
  // A file ending with a line break has no empty last line of its own.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  script.body = lines.join(kCrLf);
  return script;
}

// Throws std::runtime_error with the native path and the Qt error text when the file cannot be
// opened. The script name comes from the file name, not from the contents.
ScriptFile ReadScriptFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2")
                                 .arg(QDir::toNativeSeparators(path), file.errorString())
                                 .toStdString());
  ScriptFile script = ParseScriptText(DecodeScriptBytes(file.readAll()));
  script.name = QFileInfo(path).completeBaseName();
  return script;
}

// Writes the header in the order VAR, DESC, DATA, TYPE, then a blank line and the body, all with
// CRLF, as UTF-8 with a byte order mark.
QByteArray ScriptFileBytes(const ScriptFile& script) {
  QString text;
  for (const ScriptVariable& v : script.variables) {
    // Unnamed variables are dropped on save.
    if (v.name.isEmpty()) continue;
    const int kind = ScriptVarKindOf(v.type);
    // A known type is written as its numeric code and an unknown one as its text. Only five fields
    // are written, so the returned value is not stored in the file.
    text += QStringLiteral("#VAR ") + v.name + u'\t' +
            (kind >= 0 ? QString::number(kind) : v.type) + u'\t' + v.prompt + u'\t' +
            v.description + u'\t' + v.options + kCrLf;
  }
  QStringList description = splitLines(script.description);
  while (!description.isEmpty() && description.last().isEmpty()) description.removeLast();
  for (const QString& line : description) text += QStringLiteral("#DESC ") + line + kCrLf;
  // The DATA and TYPE lines are written even when empty.
  text += QStringLiteral("#DATA ") + script.dataCode + kCrLf;
  text += QStringLiteral("#TYPE ") + script.type + kCrLf;
  text += kCrLf;
  // Line breaks in the body are normalised to CRLF.
  text += splitLines(script.body).join(kCrLf);
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void WriteScriptFile(const QString& path, const ScriptFile& script) {
  // Creates the folder first. QSaveFile replaces the target only when commit succeeds, so a failed
  // write leaves any existing file as it was.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(ScriptFileBytes(script)) < 0 || !file.commit())
    throw std::runtime_error(QStringLiteral("Cannot write file \"%1\". %2")
                                 .arg(QDir::toNativeSeparators(path), file.errorString())
                                 .toStdString());
}

// Unlike ParseScriptText, this takes #DESC lines from anywhere in the file. It returns an empty
// text when the file cannot be opened.
QString ReadScriptDescription(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QString description;
  for (const QString& line : splitLines(DecodeScriptBytes(file.readAll())))
    if (line.contains(QStringLiteral("#DESC "))) description += line.mid(6) + kCrLf;
  return description;
}

// --- Options column ---------------------------------------------------------------------------

QString RangeOptionsText(const NumericRange& range, bool integer) {
  // Integers are rounded and printed without decimals, other values with four decimals; min 0, max
  // 10 and default 5 as integers give "Min=0  Max=10  Def=5".
  auto number = [integer](double v) {
    return integer ? QString::number(qint64(std::llround(v))) : QString::number(v, 'f', 4);
  };
  QString text;
  if (range.hasMin) text += QStringLiteral("Min=") + number(range.min);
  if (range.hasMax) text += QStringLiteral("  Max=") + number(range.max);
  if (range.hasDefault) text += QStringLiteral("  Def=") + number(range.def);
  // Trimming removes the leading spaces when Min is absent.
  return text.trimmed();
}

NumericRange ParseRangeOptions(const QString& options) {
  NumericRange r;
  // Each value runs from just after its key to the next space. It is parsed in the C locale first,
  // then in the system locale, so "Min=1,5" can read as 1.5 where the comma is the decimal sign. A
  // value that fails both leaves that part absent.
  auto read = [&options](const QString& key, bool& has, double& value) {
    const qsizetype at = options.indexOf(key);
    if (at < 0) return;
    const qsizetype start = at + key.size();
    qsizetype end = options.indexOf(u' ', start);
    if (end < 0) end = options.size();
    bool ok = false;
    QString text = options.mid(start, end - start);
    double v = text.toDouble(&ok);
    if (!ok) v = QLocale().toDouble(text, &ok);
    if (ok) {
      has = true;
      value = v;
    }
  };
  read(QStringLiteral("Min="), r.hasMin, r.min);
  read(QStringLiteral("Max="), r.hasMax, r.max);
  read(QStringLiteral("Def="), r.hasDefault, r.def);
  return r;
}

// Options holding a space, semicolon or quote are enclosed in quotes with inner quotes doubled,
// and all options are joined with semicolons: {a b, c} gives "\"a b\";c". SplitListOptions
// reverses this.
QString JoinListOptions(const QStringList& options) {
  QStringList parts;
  for (QString o : options) {
    if (o.contains(u' ') || o.contains(u';') || o.contains(u'"'))
      o = u'"' + o.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    parts << o;
  }
  return parts.join(u';');
}

// Reads semicolon-separated options in which quotes group text and a doubled quote inside them
// stands for one quote; a quote may open anywhere in a field.
QStringList SplitListOptions(const QString& text) {
  QStringList out;
  QString current;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == u'"') {
        if (i + 1 < text.size() && text[i + 1] == u'"') {
          current += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        current += c;
      }
    } else if (c == u'"') {
      quoted = true;
    } else if (c == u';') {
      out << current;
      current.clear();
    } else {
      current += c;
    }
  }
  // An empty text gives no options, but a trailing semicolon gives an empty last option: "a;"
  // gives a and an empty string.
  if (!current.isEmpty() || !out.isEmpty()) out << current;
  return out;
}

// --- Data code --------------------------------------------------------------------------------

const QStringList& ScriptStatisticNames() {
  // Statistic codes are one-based positions in this list: 1 frequencies, 2 case occurrences, 3
  // rate per 10,000, 4 TFxIDF.
  static const QStringList names = {"Frequencies", "Case occurrences", "Rate per 10,000", "TFxIDF"};
  return names;
}

// Characters 0 to 3 set to T offer statistics 1 to 4. Character 4 asks for sources, character 5
// for tokens, and character 6, a digit from 0 to 3, gives tokensMode 1 to 4 (default 1); missing
// characters count as spaces. For example "TFTFTF2" offers statistics 1 and 3, asks for sources
// only and sets mode 3.
ScriptDataRequest ParseDataCode(const QString& dataCode) {
  ScriptDataRequest r;
  auto at = [&dataCode](int i) { return i < dataCode.size() ? dataCode[i] : QChar(u' '); };
  for (int i = 0; i < 4; ++i)
    if (at(i) == u'T') r.offeredStatistics.push_back(i + 1);
  r.sources = at(4) == u'T';
  r.tokens = at(5) == u'T';
  const QChar mode = at(6);
  r.tokensMode = mode >= u'0' && mode <= u'3' ? mode.unicode() - u'0' + 1 : 1;
  return r;
}

// Uses the same layout: six T/F flags, then the segmentation number, which ParseDataCode reads
// back as mode segmentation+1 when it is a single digit from 0 to 3.
QString MakeDataCode(const bool boxes[6], int segmentation) {
  QString code;
  for (int i = 0; i < 6; ++i) code += boxes[i] ? u'T' : u'F';
  return code + QString::number(segmentation);
}

// --- Option form ------------------------------------------------------------------------------

QStringList OfferedProjectVariables(const std::vector<ProjectVariableInfo>& fields,
                                    const QString& dataType) {
  // The data type is matched by substrings. A text containing none of them, such as "Any type" or
  // an empty one, offers every field of a known kind.
  const bool str = dataType.contains(QStringLiteral("Str"));
  const bool num = dataType.contains(QStringLiteral("Num"));
  const bool dat = dataType.contains(QStringLiteral("Dat"));
  const bool any = !str && !num && !dat;
  QStringList names;
  // Index 0 of fields is skipped.
  for (size_t i = 1; i < fields.size(); ++i) {
    const ProjectVariableInfo& f = fields[i];
    const bool integer =
        f.fieldType == ftInteger || f.fieldType == ftSmallint || f.fieldType == ftWord;
    // Integer fields with value labels count as text, not as numbers; field types not listed here
    // match no data type.
    const bool text =
        f.fieldType == ftString || f.fieldType == ftWideString || (integer && f.hasLabels);
    const bool number = (integer && !f.hasLabels) || f.fieldType == ftFloat;
    const bool date = f.fieldType == ftDate || f.fieldType == ftDateTime;
    if (((str || any) && text) || ((num || any) && number) || ((dat || any) && date))
      names << f.name;
  }
  return names;
}

// An empty type counts as Python, so a script without a #TYPE line runs as Python.
bool IsPythonType(const QString& type) {
  return type.trimmed().isEmpty() || type.trimmed().startsWith(u'P');
}

// Python and R spell the boolean constants differently.
QString BooleanValueText(bool value, bool python) {
  if (python) return value ? QStringLiteral("True") : QStringLiteral("False");
  return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Maps each usable variable to an OptionField that keeps its row in script.variables. Its value
// comes from the remembered values by variable name, or else from the returned field.
OptionForm BuildOptionForm(const ScriptFile& script, const QHash<QString, QString>& remembered,
                           const std::vector<ProjectVariableInfo>& projectFields) {
  OptionForm form;
  const ScriptDataRequest request = ParseDataCode(script.dataCode);
  // One offered statistic is used without a choice, and several give a choice list starting at the
  // first. When none is offered, the form's default statistic is left as it is.
  if (request.offeredStatistics.size() == 1) {
    form.statistic = request.offeredStatistics.front();
  } else if (request.offeredStatistics.size() > 1) {
    form.statisticCodes = request.offeredStatistics;
    for (int code : request.offeredStatistics)
      form.statisticCaptions << ScriptStatisticNames()[code - 1];
    form.statistic = request.offeredStatistics.front();
  }
  for (size_t row = 0; row < script.variables.size(); ++row) {
    const ScriptVariable& v = script.variables[row];
    const int kind = ScriptVarKindOf(v.type);
    // Unknown types, unnamed values and untitled sections produce no field.
    if (kind < 0) continue;
    if (kind != svSection && v.name.trimmed().isEmpty()) continue;
    if (kind == svSection && v.prompt.trimmed().isEmpty()) continue;
    OptionField f;
    f.row = int(row);
    f.kind = kind;
    f.label = v.prompt.trimmed();
    // Prompts get a trailing colon unless they already end with a colon or a question mark; the
    // next line restores the plain prompt for booleans.
    if (kind != svSection && !f.label.endsWith(u':') && !f.label.endsWith(u'?')) f.label += u':';
    if (kind == svBoolean) f.label = v.prompt.trimmed();
    // ^n in a description stands for a line break in the hint.
    f.hint = QString(v.description).replace(QStringLiteral("^n"), QStringLiteral("\n"));
    const QString key = v.name.trimmed();
    const bool hasRemembered = !key.isEmpty() && remembered.contains(key);
    const QString stored = hasRemembered ? remembered.value(key) : v.returned;
    switch (kind) {
      case svSection:
        form.hasSection = true;
        break;
      case svInteger:
      case svFloat: {
        const NumericRange range = ParseRangeOptions(v.options);
        f.hasMin = range.hasMin;
        f.hasMax = range.hasMax;
        if (range.hasMin) f.min = range.min;
        if (range.hasMax) f.max = range.max;
        double value = 0;
        bool has = false;
        // The value starts at the minimum, a default overrides it, and a stored number overrides
        // both. An integer field ignores a stored number with a fraction, so a stored "2.5" keeps
        // the default.
        if (range.hasMin) value = range.min, has = true;
        if (range.hasDefault) value = range.def, has = true;
        if (!stored.trimmed().isEmpty()) {
          bool ok = false;
          double r = stored.trimmed().toDouble(&ok);
          if (!ok) r = QLocale().toDouble(stored.trimmed(), &ok);
          if (ok && (kind == svFloat || r == std::floor(r))) value = r, has = true;
        }
        // If there is no minimum, default or usable stored number, the value stays empty.
        if (has)
          f.value = kind == svInteger ? QString::number(qint64(std::llround(value)))
                                      : QString::number(value);
        break;
      }
      case svString:
        f.value = stored;
        break;
      case svBoolean:
        // A stored value checks the box only when it reads TRUE in any letter case. With nothing
        // stored, any non-empty options text checks it.
        f.checked = !stored.isEmpty()
                        ? stored.trimmed().compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0
                        : !v.options.trimmed().isEmpty();
        break;
      case svList:
        f.items = SplitListOptions(v.options);
        // A stored choice not among the items falls back to the first item, or to an empty value
        // when there are no items.
        f.value = f.items.contains(stored) ? stored : f.items.value(0);
        break;
      case svProjectVariable: {
        f.items = OfferedProjectVariables(projectFields, v.options);
        // Options beginning with "(" add an empty first choice.
        if (v.options.trimmed().startsWith(u'(')) f.items.prepend(QString());
        f.value = f.items.contains(stored) ? stored : f.items.value(0);
        break;
      }
    }
    form.fields.push_back(f);
  }
  return form;
}

// One INI file in the scripts folder, with a section per script name and a key per variable name.
QString RememberedValuesFile() { return ScriptsFolder() + QStringLiteral("Scripts.ini"); }

QHash<QString, QString> ReadRememberedValues(const QString& scriptName) {
  QHash<QString, QString> values;
  // Without the file, no values are remembered.
  if (!QFileInfo::exists(RememberedValuesFile())) return values;
  TIniFile ini(RememberedValuesFile());
  for (const QString& key : ini.ReadSection(scriptName))
    values.insert(key, ReadIniUtf8String(ini, scriptName, key, QString()));
  return values;
}

// Writes the returned value of every named variable under the script's section, creating the
// scripts folder first.
void WriteRememberedValues(const ScriptFile& script) {
  QDir().mkpath(ScriptsFolder());
  TIniFile ini(RememberedValuesFile());
  for (const ScriptVariable& v : script.variables)
    if (!v.name.trimmed().isEmpty())
      WriteIniUtf8String(ini, script.name, v.name.trimmed(), v.returned);
}

// Removes the remembered values of all scripts at once.
void DeleteRememberedValues() { QFile::remove(RememberedValuesFile()); }

// --- Script text ------------------------------------------------------------------------------

namespace {

// Backslash, line breaks, tab and the chosen quote get a backslash escape. Other control
// characters are written as \xHH, so character 1 becomes \x01 and the text fits one quoted Python
// or R literal.
QString escaped(const QString& text, QChar quote) {
  QString out;
  out.reserve(text.size() + 8);
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'\\':
        out += QStringLiteral("\\\\");
        break;
      case u'\n':
        out += QStringLiteral("\\n");
        break;
      case u'\r':
        out += QStringLiteral("\\r");
        break;
      case u'\t':
        out += QStringLiteral("\\t");
        break;
      default:
        if (c == quote) {
          out += u'\\';
          out += c;
        } else if (c.unicode() < 32 || c.unicode() == 127) {
          out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
          out += c;
        }
    }
  }
  return out;
}

// Integers must be an optional sign and digits and are rewritten through toLongLong, so "+007"
// becomes 7. Other numbers are parsed in the C, then the system locale, and written with 17
// significant digits so the value keeps its precision. Anything else throws ScriptValueError
// naming the variable.
QString checkedNumber(const QString& name, const QString& value, bool integer) {
  const QString t = value.trimmed();
  static const QRegularExpression integerPattern(QStringLiteral("^[+-]?[0-9]+$"));
  if (integer) {
    if (integerPattern.match(t).hasMatch()) return QString::number(t.toLongLong());
  } else {
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok) v = QLocale().toDouble(t, &ok);
    if (ok && std::isfinite(v)) return QString::number(v, 'g', 17);
  }
  throw ScriptValueError(QStringLiteral("Value of %1 is not a valid number!").arg(name));
}

}  // namespace

// Python literals always use single quotes.
QString PythonLiteral(const QString& text) { return u'\'' + escaped(text, u'\'') + u'\''; }

// R literals use the quote passed in.
QString RLiteral(const QString& text, QChar quote) { return quote + escaped(text, quote) + quote; }

// Turns every named variable into an assignment line, = for Python and <- for R, checking names
// and values. It also collects the chosen project variables so the data files can carry them as
// columns.
ScriptText BuildScriptText(const ScriptFile& script, bool python,
                           const QStringList& projectVariables) {
  ScriptText out;
  QStringList lines;
  for (const ScriptVariable& v : script.variables) {
    const QString name = v.name.trimmed();
    if (name.isEmpty()) continue;
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // Names must be plain identifiers, because they become variable names in the generated code.
    if (!identifier.match(name).hasMatch())
      throw ScriptValueError(QStringLiteral("Invalid variable name: %1").arg(name));
    const QString value = v.returned.trimmed();
    const int kind = ScriptVarKindOf(v.type);
    QString literal;
    switch (kind) {
      case svInteger:
      case svFloat:
        literal = checkedNumber(name, value, kind == svInteger);
        break;
      case svBoolean:
        // Only TRUE, in any letter case, becomes true; anything else, empty included, becomes
        // false.
        literal = BooleanValueText(value.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0,
                                   python);
        break;
      case svProjectVariable:
        // An empty choice is allowed and assigned as an empty text, but a name not among the
        // project's variables stops the build.
        if (!value.isEmpty() && !projectVariables.contains(value))
          throw ScriptValueError(QStringLiteral("Unknown variable: %1").arg(value));
        if (!value.isEmpty()) out.requestedVariables << value;
        literal = python ? PythonLiteral(value) : RLiteral(value, u'\'');
        break;
      default:  // strings, lists and anything unknown are texts
        literal = python ? PythonLiteral(value) : RLiteral(value, u'"');
        break;
    }
    lines << name + (python ? QStringLiteral(" = ") : QStringLiteral(" <- ")) + literal;
  }
  // Lines are emitted in the reverse order of the variables.
  std::reverse(lines.begin(), lines.end());
  // The empty element plus the final CRLF leave one blank line between the assignments and the
  // script body.
  lines << QString();
  out.assignments = lines.join(kCrLf) + kCrLf;
  return out;
}

// RunTheScript puts this line above the assignments with the row count of the data files.
QString DataRowsLine(int rows, bool python) {
  return (python ? QStringLiteral("data_rows = ") : QStringLiteral("data_rows <- ")) +
         QString::number(rows);
}

// --- Data files -------------------------------------------------------------------------------

namespace {

// Writes tab-separated fields and CRLF-ended lines through a memory buffer that is flushed once it
// passes 1 MiB. Open and write failures throw std::runtime_error, and finish must be called to
// write the last buffered lines.
class TabWriter {
 public:
  explicit TabWriter(const QString& path) : file_(path) {
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw std::runtime_error(QStringLiteral("Cannot write file \"%1\". %2")
                                   .arg(QDir::toNativeSeparators(path), file_.errorString())
                                   .toStdString());
    buffer_.reserve(1 << 20);
  }
  void field(const QString& text) {
    sep();
    buffer_ += text.toUtf8();
  }
  void field(const QByteArray& bytes) {
    sep();
    buffer_ += bytes;
  }
  void field(const char* bytes, qsizetype size) {
    sep();
    buffer_.append(bytes, size);
  }
  void endLine() {
    buffer_ += "\r\n";
    // The next field starts a new line, so it gets no leading tab.
    first_ = true;
    if (buffer_.size() > (1 << 20)) flush();
  }
  void finish() {
    flush();
    file_.close();
  }

 private:
  void sep() {
    if (!first_) buffer_ += '\t';
    first_ = false;
  }
  void flush() {
    if (file_.write(buffer_) != buffer_.size())
      throw std::runtime_error(file_.errorString().toStdString());
    buffer_.truncate(0);  // keeps the capacity
  }
  QFile file_;
  QByteArray buffer_;
  bool first_ = true;
};

// Numbers are formatted without a heap allocation per value: the data files of a large run
// hold hundreds of millions of them.
void numberField(TabWriter& w, double v, QChar decimal) {
  char text[40];
  std::to_chars_result r;
  // Whole numbers below 1e15 in magnitude are written as integers, so 3.0 becomes "3"; others use
  // 15 significant digits. The chosen decimal sign then replaces the point, so 2.5 with ',' gives
  // "2,5".
  if (v == std::floor(v) && std::fabs(v) < 1e15)
    r = std::to_chars(text, text + sizeof text, qint64(v));
  else
    r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 15);
  if (decimal != u'.')
    for (char* c = text; c < r.ptr; ++c)
      if (*c == '.') *c = char(decimal.unicode());
  w.field(text, r.ptr - text);
}

// Every data file starts with RECNO, then the requested project variables, then its own columns;
// requestedValues and the row writers follow the same order.
void header(TabWriter& w, const QStringList& requested, const QStringList& rest) {
  w.field(QStringLiteral("RECNO"));
  for (const QString& r : requested) w.field(r);
  for (const QString& r : rest) w.field(r);
  w.endLine();
}

// A total of zero shows 100 percent instead of dividing by zero.
void progress(const QString& file, size_t done, size_t total) {
  interaction().showProgress(QStringLiteral("Exporting ") + file, false,
                             total ? 100.0 * double(done) / double(total) : 100.0);
}

template <class Visit>
int eachCase(ScriptDataSource& source, const QString& file, Visit visit) {
  const std::vector<int> cases = source.cases();
  QElapsedTimer shown;
  shown.start();
  for (size_t i = 0; i < cases.size(); ++i) {
    if (shown.elapsed() >= 200) {
      progress(file, i, cases.size());
      shown.restart();
    }
    visit(cases[i]);
  }
  return int(cases.size());
}

void requestedValues(TabWriter& w, ScriptDataSource& source, int record,
                     const QStringList& requested) {
  w.field(QByteArray::number(record));
  for (const QString& r : requested) w.field(source.variableValue(record, r));
}

}  // namespace

// Writes one row per case with one column per item, holding the chosen statistic. Code 2 gives 1
// or 0 for presence, 3 the frequency per 10,000 words of the case, 4 the frequency times the
// item's IDF, and any other code the raw frequency. Returns the number of rows.
int WriteInputTab(const QString& path, ScriptDataSource& source, int statistic,
                  const QStringList& requested, QChar decimal) {
  TabWriter w(path);
  const QStringList items = source.items();
  header(w, requested, items);
  const std::vector<double> itemCases = source.itemCases();
  const double processed = double(source.cases().size());
  std::vector<double> idf(size_t(items.size()), 0.0);
  // IDF is log10 of all cases over the cases containing the item: 1000 cases with 10 containing
  // the item give 2. Items in no case, or without a count, get 0.
  for (size_t k = 0; k < idf.size() && k < itemCases.size(); ++k)
    idf[k] = itemCases[k] > 0 ? std::log10(processed / itemCases[k]) : 0.0;
  const int n = eachCase(source, QStringLiteral(" Input.tab"), [&](int record) {
    requestedValues(w, source, record, requested);
    const std::vector<double> freq = source.itemFrequencies(record);
    // Word counts are fetched only for the rate: 3 occurrences in 600 words give 50, and a case
    // with no words gets 0.
    const double words = statistic == 3 ? source.wordCount(record) : 0;
    for (size_t k = 0; k < size_t(items.size()); ++k) {
      // Items past the end of the case's frequency list count as 0.
      const double f = k < freq.size() ? freq[k] : 0.0;
      switch (statistic) {
        case 2:
          w.field(f > 0 ? "1" : "0", 1);
          break;
        case 3:
          numberField(w, words > 0 ? f / words * 10000.0 : 0.0, decimal);
          break;
        case 4:
          numberField(w, f * idf[k], decimal);
          break;
        default:
          numberField(w, f, decimal);
      }
    }
    w.endLine();
  });
  w.finish();
  return n;
}

// One row per case with each document text in quotes, inner quotes doubled and CRLF turned into
// LF, so a text may span several lines inside its quotes.
int WriteSourcesTab(const QString& path, ScriptDataSource& source, const QStringList& requested) {
  TabWriter w(path);
  const QStringList documents = source.documentVariables();
  header(w, requested, documents);
  const int n = eachCase(source, QStringLiteral(" Sources.tab"), [&](int record) {
    requestedValues(w, source, record, requested);
    for (const QString& d : documents) {
      QString text = source.documentText(record, d);
      text.replace(kCrLf, QStringLiteral("\n"));
      text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
      w.field(u'"' + text + u'"');
    }
    w.endLine();
  });
  w.finish();
  return n;
}

// Mode 2 gives P, mode 3 gives S and any other mode D; this letter is passed to source.tokens.
QChar TokensUnit(int mode) { return mode == 2 ? u'P' : mode == 3 ? u'S' : u'D'; }

// A single TOKENS column per case holds the lowercased tokens, with CRLF turned into LF.
int WriteTokensTab(const QString& path, ScriptDataSource& source, const QStringList& requested,
                   int mode) {
  TabWriter w(path);
  header(w, requested, {QStringLiteral("TOKENS")});
  const QChar unit = TokensUnit(mode);
  const int n = eachCase(source, QStringLiteral(" Tokens.tab"), [&](int record) {
    requestedValues(w, source, record, requested);
    QString text = source.tokens(record, unit);
    text.replace(kCrLf, QStringLiteral("\n"));
    w.field(text.toLower());
    w.endLine();
  });
  w.finish();
  return n;
}

// --- The run ----------------------------------------------------------------------------------

QString ScriptRunFolder() { return programFolders().WorkFolder + QStringLiteral("Scripts/"); }

namespace {

// Renames a file in the folder, replacing an existing target; nothing happens when the source is
// missing.
void moveAside(const QString& folder, const QString& from, const QString& to) {
  if (!QFileInfo::exists(folder + from)) return;
  QFile::remove(folder + to);
  QFile::rename(folder + from, folder + to);
}

// Writes UTF-8 without a byte order mark through QSaveFile and throws std::runtime_error on
// failure.
void writeUtf8(const QString& path, const QString& text) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
    throw std::runtime_error(QStringLiteral("Cannot write file \"%1\". %2")
                                 .arg(QDir::toNativeSeparators(path), file.errorString())
                                 .toStdString());
}

}  // namespace

// Returns false when the script was not started: type neither Python nor R, interpreter missing,
// routine check failed or options cancelled. Returns true once an attempt was made, even when it
// then failed with a shown message.
bool RunTheScript(ScriptFile& script, const QString& title, ScriptRunEnvironment& env) {
  const QString type = script.type.trimmed();
  const bool python = IsPythonType(type);
  // A type starting with R selects R; any other type that is not Python is refused.
  if (!python && !type.startsWith(u'R')) return false;
  try {
    if (python && !CheckPythonEnvironment()) {
      ShowMessageText(QStringLiteral("Python 64-bit not installed!"));
      return false;
    }
    if (!python && !twR_IsInstalled(0)) {
      ShowMessageText(QStringLiteral("R not installed!"));
      return false;
    }
  } catch (const std::exception& e) {
    ShowMessageText(QString::fromUtf8(e.what()));
    return false;
  }
  // Scripts of a shared folder run code: one that others can change is not run.
  const QString scriptPath = ScriptFilePath(script.name);
  // Only a script already saved in the scripts folder goes through the routine check.
  if (QFileInfo::exists(scriptPath)) {
    const QString problem = RoutineSafetyProblem(scriptPath);
    if (!problem.isEmpty()) {
      ShowMessageText(problem);
      return false;
    }
  }
  int statistic = 0;
  // Without an askOptions callback the run stops. The callback receives the script by reference
  // and sets the statistic, where 0 means no Input.tab.
  if (!env.askOptions || !env.askOptions(script, statistic)) return false;

  QStringList variableNames;
  for (const ProjectVariableInfo& f : env.projectFields) variableNames << f.name;
  ScriptText text;
  try {
    text = BuildScriptText(script, python, variableNames);
  } catch (const ScriptValueError& e) {
    ShowMessageText(QString::fromUtf8(e.what()));
    // A bad value is reported, but the run still counts as attempted.
    return true;
  }
  const QString folder = ScriptRunFolder();
  QDir().mkpath(folder);
  QString body = text.assignments + script.body;
  try {
    // For R the script file is written before the data files and without the data_rows line; for
    // Python it is written afterwards, with that line.
    if (!python) writeUtf8(folder + QStringLiteral("script.scr"), body);
    const ScriptDataRequest request = ParseDataCode(script.dataCode);
    int rows = 0;
    TDM& dm = DM();
    // Data controls are disabled while any data file is written. They are re-enabled on both the
    // success and the error path, and the progress display is cleared on both.
    const bool anyFile = env.source && (statistic > 0 || request.sources || request.tokens);
    if (anyFile) dm.DisableDataControls();
    try {
      // rows keeps the count of the last file written; each file gets one row per case of the same
      // source.
      if (env.source && statistic > 0)
        rows = WriteInputTab(folder + QStringLiteral("Input.tab"), *env.source, statistic,
                             text.requestedVariables, env.decimal);
      if (env.source && request.sources)
        rows = WriteSourcesTab(folder + QStringLiteral("Sources.tab"), *env.source,
                               text.requestedVariables);
      if (env.source && request.tokens)
        rows = WriteTokensTab(folder + QStringLiteral("Tokens.tab"), *env.source,
                              text.requestedVariables, request.tokensMode);
    } catch (...) {
      if (anyFile) dm.EnableDataControls();
      interaction().showProgress(QString(), false, 0);
      throw;
    }
    if (anyFile) dm.EnableDataControls();
    interaction().showProgress(QString(), false, 0);
    // data_rows goes above the assignments, so the body passed to the interpreter starts with it.
    body = DataRowsLine(rows, python) + kCrLf + body;
    if (python) writeUtf8(folder + QStringLiteral("script.scr"), body);
    if (python) {
      twPython_SetOutputPath(folder, 0);
      twPython_SetScript(body, 0);
      twPython_ExecuteScript(false, false, 0);
    } else {
      twR_SetOutputPath(folder, 0);
      twR_SetScript(body, 0);
      twR_ExecuteScript(false, false, 0);
    }
    // Waits for the interpreter before the data files are renamed and the results imported.
    WaitForScript(python ? ScriptLanguage::Python : ScriptLanguage::R, env.pause);
  } catch (const std::exception& e) {
    interaction().showProgress(QString(), false, 0);
    ShowMessageText(QString::fromUtf8(e.what()));
    return true;
  }
  // After the run the .tab files become .dat, replacing those of an earlier run, whether or not
  // the script succeeded.
  moveAside(folder, QStringLiteral("Sources.tab"), QStringLiteral("Sources.dat"));
  moveAside(folder, QStringLiteral("Tokens.tab"), QStringLiteral("Tokens.dat"));
  moveAside(folder, QStringLiteral("Input.tab"), QStringLiteral("Input.dat"));
  const bool ok = python ? twPython_ScriptWasSuccessful(0) : twR_ScriptWasSuccessful(0);
  if (ok) {
    // Results are imported from the run folder under the given title. Reports are opened only when
    // pages were imported and an openReports callback exists.
    const int pages = reportStores().ImportResultFolder(folder, title, true);
    if (pages > 0 && env.openReports) env.openReports();
  } else {
    ShowMessageText(python ? twPython_ScriptError(0) : twR_ScriptError(0));
  }
  DM().CurrentSessionLabel.clear();
  return true;
}

// --- Functions on one text --------------------------------------------------------------------

TextRunResult RunScriptOnText(const QString& script, bool python, const QString& text) {
  // The result starts as the input text, so it comes back unchanged when the interpreter is
  // missing, fails or throws. ran is set only after the interpreter check passes.
  TextRunResult r;
  r.text = text;
  try {
    if (python ? !CheckPythonEnvironment() : !twR_IsInstalled(0)) {
      r.error = python ? QStringLiteral("Python 64-bit not installed!")
                       : QStringLiteral("R not installed!");
      return r;
    }
    r.ran = true;
    if (python) {
      twPython_SetScript(script, 0);
      const QString out = twPython_ProcessData(text, 0);
      r.succeeded = twPython_ScriptWasSuccessful(0);
      if (r.succeeded)
        r.text = out;
      else
        r.error = twPython_ScriptError(0);
    } else {
      twR_SetScript(script, 0);
      const QString out = twR_ProcessData(text, 0);
      r.succeeded = twR_ScriptWasSuccessful(0);
      if (r.succeeded)
        r.text = out;
      else
        r.error = twR_ScriptError(0);
    }
  } catch (const std::exception& e) {
    r.error = QString::fromUtf8(e.what());
  }
  return r;
}

// Both templates read TextIn.txt and write TextOut.txt in UTF-8, with CRLF line breaks.
QString FunctionTemplate(bool python) {
  if (python)
    return QStringLiteral(
        "# This is the Python function template\r\n"
        "def main():\r\n"
        "\tresult = ''\r\n"
        "\t# You read the input data from TextIn.txt file\r\n"
        "\twith open('TextIn.txt', 'r', encoding='utf-8') as f:\r\n"
        "\t\ttextInContent = f.read()\r\n"
        "\t# You process the data\r\n"
        "\tresult = textInContent\r\n"
        "\t# You write the results to TextOut.txt file\r\n"
        "\twith open('TextOut.txt', 'w', encoding='utf-8') as f:\r\n"
        "\t\tf.write(result)\r\n"
        "\r\n"
        "if __name__ == '__main__':\r\n"
        "\tmain()\r\n");
  return QStringLiteral(
      "# This is the R function template\r\n"
      "result <- \"\"\r\n"
      "# You read the input data from TextIn.txt file\r\n"
      "textInContent <- readLines(\"TextIn.txt\", encoding = \"UTF-8\", warn = FALSE)\r\n"
      "# You process the data\r\n"
      "result <- textInContent\r\n"
      "# You write the results to TextOut.txt file\r\n"
      "writeLines(result, \"TextOut.txt\", useBytes=T)\r\n");
}

// Saves the function with a first line of [PYTHON] or [R], trailing empty lines removed and one
// final CRLF. A file aimed at the program proof folder goes to the shared proof folder under the
// same name. Returns false for a blank name or a failed write, and otherwise whether the file
// exists.
bool SaveFunctionFile(QString fileName, const QString& function, bool python) {
  if (fileName.trimmed().isEmpty()) return false;
  const ProgramFolders& f = programFolders();
  const QFileInfo info(fileName);
  if (!f.ProgramProofFolder.isEmpty() &&
      QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(f.ProgramProofFolder))
    fileName = f.SharedProofFolder + info.fileName();
  QDir().mkpath(QFileInfo(fileName).absolutePath());
  QStringList lines = splitLines(function);
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  lines.prepend(python ? QStringLiteral("[PYTHON]") : QStringLiteral("[R]"));
  try {
    writeUtf8(fileName, lines.join(kCrLf) + kCrLf);
  } catch (const std::exception&) {
    return false;
  }
  return QFileInfo::exists(fileName);
}

// Replaces tab, LF and CR by the control characters 31, 30 and 29 so a text fits on one
// tab-separated line; DecodeBatchLine swaps them back.
QString EncodeBatchLine(const QString& text) {
  QString t = text;
  t.replace(u'\t', QChar(31));
  t.replace(u'\n', QChar(30));
  t.replace(u'\r', QChar(29));
  return t;
}

QString DecodeBatchLine(const QString& line) {
  QString t = line;
  t.replace(QChar(29), u'\r');
  t.replace(QChar(30), u'\n');
  t.replace(QChar(31), u'\t');
  return t;
}

}  // namespace vx
