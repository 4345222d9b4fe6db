// The variable list over the data module: field types, the Stata labels hook and the reloads
// from the open data file. Kept apart so that the file formats need no data module.
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"

namespace vx {
namespace {

std::function<std::vector<ValueLabel>(int)>& stataLabelHook() {
  static std::function<std::vector<ValueLabel>(int)> hook;
  return hook;
}

}  // namespace

void setStataValueLabelSource(std::function<std::vector<ValueLabel>(int position)> labels) {
  stataLabelHook() = std::move(labels);
}

VariableSource dataModuleVariableSource() {
  VariableSource source;
  source.fieldType = [](const QString& name) { return DM().GetFieldType(name); };
  source.stataBackend = DM().DataBackend == 2;
  source.stataLabels = [](int position) {
    return stataLabelHook() ? stataLabelHook()(position) : std::vector<ValueLabel>{};
  };
  return source;
}

void BuildVariableList(const QString& dataFileName, const QStringList& fieldNames) {
  BuildVariableList(dataFileName, fieldNames, dataModuleVariableSource());
}

void ReloadVariableListFromDM() {
  QStringList names;
  const int count = DM().GetFieldCount();
  for (int i = 0; i < count; ++i) names << DM().GetFieldName(i);
  BuildVariableList(projectState().DataFileName, names);
}

void ReloadVariableList() {
  QStringList names;
  XbaseTable& table = DM().Table1;
  if (table.active())
    for (int i = 0; i < table.fieldCount(); ++i) names << table.field(i).name;
  BuildVariableList(projectState().DataFileName, names);
}

}  // namespace vx
