/*
 * Holds the case-descriptor template and expands it into the text for one case. ReadDesc loads the
 * template from the options file, ReadCaseDescriptor lists the insertable variables, and
 * ActivateDesc records which fields the template names. GetDesc then replaces {CASENUM} and those
 * fields for a given case. All data access goes through the CaseAccess callbacks, and an unset
 * callback just skips its part. StoreDescription writes the template back and flags the project
 * data as changed.
 */
#include "data/CaseDescriptor.h"

#include <exception>

#include "data/ProjectOptions.h"
#include "data/Variables.h"
#include "platform/IniFile.h"
#include "services/Messages.h"
#include "services/Settings.h"

namespace vx {
namespace {

// Field type codes that ReadCaseDescriptor keeps out of the variable list.
constexpr int kBlobType = 15;
constexpr int kMemoType = 16;

const QString kOptions = QStringLiteral("OPTIONS");
const QString kDescription = QStringLiteral("Description");
const QString kCaseNum = QStringLiteral("CASENUM");

}  // namespace

// The default access has no callbacks, so ReadCaseDescriptor and ActivateDesc return at once and
// GetDesc expands only {CASENUM}.
CaseDescriptor::CaseDescriptor() : CaseDescriptor(CaseAccess{}) {}

CaseDescriptor::CaseDescriptor(CaseAccess access)
    : CaseDescriptorTemplate(DefaultCaseDescriptorTemplate()),
      DescString(DefaultCaseDescriptorTemplate()),
      access_(std::move(access)) {}

void CaseDescriptor::ReadDesc() {
  const TIniFile options(OptionsFileName());
  // A missing file or key gives the default template, and the template takes effect at once.
  DescString = ReadIniUtf8String(options, kOptions, kDescription, DefaultCaseDescriptorTemplate());
  CaseDescriptorTemplate = DescString;
}

void CaseDescriptor::ReadCaseDescriptor() {
  // CASENUM is set before the try, so it stays listed even when no data is open or reading fails.
  VarList = QStringList{kCaseNum};
  CaseDescriptorVariables.clear();
  try {
    // An unset dataOpen counts as open; an unset fieldCount leaves only CASENUM.
    if (!access_.fieldCount || (access_.dataOpen && !access_.dataOpen())) return;
    const int count = access_.fieldCount();
    for (int i = 0; i < count; ++i) {
      const QString name = access_.fieldName(i);
      const int type = access_.fieldType(i);
      if (name == QStringLiteral("R3C_N0") || type == kBlobType || type == kMemoType) continue;
      VarList << name;
    }
  } catch (const std::exception&) {
    // Any field-access error ends the scan, keeping the names found so far.
    ShowMessageText(QStringLiteral("Error in CaseDescDlg.ReadCaseDescriptor"));
  }
}

void CaseDescriptor::ActivateDesc() {
  CaseDescriptorTemplate = DescString;
  CaseDescriptorVariables.clear();
  try {
    if (!access_.fieldCount || (access_.dataOpen && !access_.dataOpen())) return;
    const int count = access_.fieldCount();
    for (int i = 0; i < count; ++i) {
      const QString name = access_.fieldName(i);
      // The match is case-sensitive, so "{age}" does not select a field named AGE.
      if (CaseDescriptorTemplate.contains(QLatin1Char('{') + name + QLatin1Char('}')))
        CaseDescriptorVariables << name;
    }
  } catch (const std::exception&) {
    // A data file that cannot list its fields leaves the template with no variables.
  }
}

void CaseDescriptor::DescStringChange(const QString& text) {
  DescString = text;
  CaseDescriptorTemplate = text;
}

void CaseDescriptor::StoreDescription() {
  ActivateDesc();
  // Without an options file nothing is written and nothing is flagged, but the template still
  // takes effect.
  if (!OptionsFileName().isEmpty()) {
    TIniFile options(OptionsFileName());
    WriteIniUtf8String(options, kOptions, kDescription, DescString);
    // The options file travels in the package: the next close must offer to save it.
    ProjectDataChanged() = true;
  }
  CaseDescriptorTemplate = DescString;
}

void CaseDescriptor::Reset() {
  DescString = DefaultCaseDescriptorTemplate();
  CaseDescriptorTemplate = DescString;
  CaseDescriptorVariables.clear();
}

QString CaseDescriptor::GetDesc(int caseNumber, bool move) {
  const QString& text = CaseDescriptorTemplate;
  // The move comes first so that field values are read from record caseNumber.
  if (move && access_.goToRecord) access_.goToRecord(caseNumber);
  // The case number is expanded only when the template holds "{CASENUM}" in exact upper case; then
  // any casing inside braces expands. "{casenum}" alone stays literal, but "{CASENUM} {casenum}"
  // expands both.
  const bool withCaseNumber = text.contains(QStringLiteral("{CASENUM}"));

  // One pass over the template, so that braces inside a value are never expanded again.
  QString result;
  result.reserve(text.size() + 32);
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('{')) {
      // With no "}" after it, the "{" is copied as text. In "{A{B}" the name "A{B" is no variable,
      // so "{" is copied, and scanning resumes at "A", where "{B}" may still expand.
      const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
      if (close > i) {
        const QString name = text.mid(i + 1, close - i - 1);
        if (withCaseNumber && name.compare(kCaseNum, Qt::CaseInsensitive) == 0) {
          result += QString::number(caseNumber);
          i = close + 1;
          continue;
        }
        // Only names found at the last activation are expanded; any other braced name stays in the
        // text as typed.
        if (CaseDescriptorVariables.contains(name) && access_.fieldAsString) {
          try {
            result += CaseValueDisplay(name, access_.fieldAsString(name));
            i = close + 1;
            continue;
          } catch (const std::exception&) {
            // A variable gone since the last activation stays in the text as typed.
          }
        }
      }
    }
    // Characters are copied one at a time, including the "{" of a name left unexpanded, so a later
    // "{" inside it is still tried.
    result += c;
    ++i;
  }
  return result;
}

QString CaseDescriptor::GetDescNo() {
  const int record = access_.recordNumber ? access_.recordNumber() : 0;
  QString text = GetDesc(record, true);
  // For example, "Smith;42" becomes "Smith 42".
  text.replace(QLatin1Char(';'), QLatin1Char(' '));
  return text;
}

QString CaseValueDisplay(const QString& variable, const QString& value) {
  const QString shown = GetValueLabelByName(variable, value, false);
  // A labelled variable whose value has no label still shows the value.
  return shown.isEmpty() ? value : shown;
}

}  // namespace vx
