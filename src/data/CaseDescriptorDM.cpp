// The case descriptor over the data module.
#include <stdexcept>

#include "data/CaseDescriptor.h"
#include "data/DataEditing.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "platform/Dbf.h"

namespace vx {

// Each callback asks the data module again on every call, so the descriptor follows whatever data
// is open at that moment.
CaseAccess dataModuleCaseAccess() {
  CaseAccess access;
  access.dataOpen = [] { return ProjectIsOpen(); };
  access.fieldCount = [] { return DM().GetFieldCount(); };
  access.fieldName = [](int index) { return DM().GetFieldName(index); };
  access.fieldType = [](int index) { return DM().GetFieldTypeByIndex(index); };
  access.goToRecord = [](int record) { DM().GoToRecord(record); };
  access.recordNumber = [] { return DM().GetRecordNum(); };
  access.fieldAsString = [](const QString& name) {
    // Throwing for an unknown name is what lets GetDesc keep that name's braces as typed.
    if (DM().GetFieldIndex(name) < 0)
      throw std::runtime_error("Field " + name.toStdString() + " not found");
    // A document contributes its text, not its stored bytes.
    if (DM().GetFieldType(name) == ftBlob) return ReadDocumentForEditing(name).text;
    return DM().GetFieldAsString(name);
  };
  return access;
}

CaseDescriptor& caseDescriptor() {
  // Built on first use, already wired to the data module.
  static CaseDescriptor descriptor(dataModuleCaseAccess());
  return descriptor;
}

}  // namespace vx
