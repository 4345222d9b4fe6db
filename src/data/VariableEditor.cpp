#include "data/VariableEditor.h"

#include "data/CaseFilter.h"
#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "services/Messages.h"
#include "services/ProgramState.h"

namespace vx {

void FixMissing(QString& first, QString& second, QString& third) {
  if (second.isEmpty() && !third.isEmpty()) {
    second = third;
    third.clear();
  }
  if (first.isEmpty() && !second.isEmpty()) {
    first = second;
    second.clear();
  }
}

bool VariableEditor::LoadLabels(const QString& variable) {
  VariableList& list = variableList();
  const int at = FindVariableIndex(variable);
  if (at < 0) return false;
  name = variable;
  index = at;
  owner = at;
  const VariableInfo& v = list[at];
  readOnly = v.isReadOnly != 0;
  shortDesc = v.ShortDesc;
  longDesc = v.LongDesc;
  decimals = v.NbDec;
  floatingPoint = false;
  missingPage = false;
  const bool hasLabels = VarHasLabels(at);
  switch (DM().GetFieldType(variable)) {
    case ftString:
      typeText = QStringLiteral("String (%1)").arg(v.Width);
      missingPage = true;
      break;
    case ftWideString:
      typeText = QStringLiteral("Unicode String (%1)").arg(v.Width);
      missingPage = true;
      break;
    case ftSmallint:
    case ftInteger:
      typeText = hasLabels ? QStringLiteral("Nominal/Ordinal") : QStringLiteral("Integer");
      missingPage = true;
      break;
    case ftBoolean:
      typeText = QStringLiteral("Boolean");
      break;
    case ftFloat:
      typeText = QStringLiteral("Floating point");
      floatingPoint = true;
      missingPage = true;
      break;
    case ftDate:
      typeText = QStringLiteral("Date");
      break;
    case ftDateTime:
      typeText = QStringLiteral("Date && Time");
      break;
    case ftBlob:
      typeText = IsDocumentBlob(DM().Table1, variable) ? QStringLiteral("Document")
                                                       : QStringLiteral("Image");
      break;
    case ftMemo:
      typeText = QStringLiteral("Plain text");
      break;
    default:
      typeText = QStringLiteral("Unknown");
      break;
  }
  nominal = typeText == u"Nominal/Ordinal";
  linkChoices = {QStringLiteral("<none>")};
  for (int i = 0; i < list.size(); ++i)
    if (i != at && !list[i].ValueLabels.empty()) linkChoices << list[i].Name;
  valuesPage = hasLabels;
  priorEnabled = at > 1 || (at == 1 && list[0].Name != u"R3C_N0");
  nextEnabled = at < list.size() - 1;
  linkTo = linkChoices[0];
  if (v.LinkTo >= 0 && v.LinkTo < list.size()) {
    owner = v.LinkTo;
    linkTo = list[owner].Name;
  }
  // Retired labels show with their star.
  labels.clear();
  std::vector<ValueLabel> entries = list[owner].ValueLabels.entries();
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ValueLabel& a, const ValueLabel& b) { return a.value < b.value; });
  for (const ValueLabel& e : entries) labels << e.label;
  missing1 = v.Missing1;
  missing2 = v.Missing2;
  missing3 = v.Missing3;
  labelsChanged = missingChanged = false;
  propertiesChanged = true;
  return true;
}

void VariableEditor::addLabel(const QString& text) {
  const QString label = text.trimmed();
  if (label.isEmpty()) return;
  labels << label;
  labelsChanged = true;
}

bool VariableEditor::removeLabels(const QList<int>& rows) {
  if (owner >= 0 && VariableInFilter(variableList()[owner].Name)) {
    ShowMessageText(
        QStringLiteral("Cannot perform transformation on a variable used for filtering."));
    return false;
  }
  QList<int> sorted = rows;
  std::sort(sorted.begin(), sorted.end(), std::greater<int>());
  for (int row : sorted)
    if (row >= 0 && row < labels.size()) labels.removeAt(row);
  labelsChanged = true;
  return true;
}

void VariableEditor::editLabel(int row, const QString& text) {
  if (row < 0 || row >= labels.size()) return;
  const QString old = labels[row];
  const QString now = text.trimmed();
  labels[row] = now;
  ValueLabelTable& table = variableList()[owner].ValueLabels;
  std::vector<double> values;
  for (const ValueLabel& e : table.entries())
    if (e.label == old) values.push_back(e.value);
  for (double v : values) table.set(v, now);
  labelsChanged = true;
  programState().ProjectModified = true;
}

QString VariableEditor::missingValueOfLabel(const QString& label) const {
  if (label.isEmpty()) return QString();
  return GetLabelValue(label, owner);
}

void VariableEditor::SaveModifications() {
  if (index < 0) return;
  // Without the right to modify existing variables nothing of the editor is saved.
  if (!UserHasRight(15)) return;
  VariableList& list = variableList();
  VariableInfo& v = list[index];
  ProgramState& p = programState();
  if (propertiesChanged) {
    v.ShortDesc = shortDesc;
    v.isReadOnly = readOnly ? 1 : 0;
    v.LongDesc = longDesc;
    v.NbDec = std::uint8_t(decimals);
    p.ProjectModified = true;
    SaveVariableList();
  }
  if (labelsChanged) {
    v.LinkTo = linkTo == u"<none>" ? -1 : FindVariableIndex(linkTo);
    owner = list.labelOwner(index);
    // Removed labels stay as retired entries so that their codes are never given again.
    for (const ValueLabel& e : std::vector<ValueLabel>(v.ValueLabels.entries()))
      if (!labels.contains(e.label) && !e.label.startsWith(u'*'))
        v.ValueLabels.set(e.value, u'*' + e.label);
    for (const QString& label : labels)
      if (!label.startsWith(u'*') && GetLabelValue(label, index) == label)
        GetOrAddValueLabel(index, label);
  }
  if (missingChanged) {
    FixMissing(missing1, missing2, missing3);
    v.Missing1 = missing1.trimmed();
    v.Missing2 = missing2.trimmed();
    v.Missing3 = missing3.trimmed();
  }
  SaveVariableList();
  SaveValueLabelFile();
  labelsChanged = missingChanged = false;
  p.ProjectModified = true;
}

}  // namespace vx
