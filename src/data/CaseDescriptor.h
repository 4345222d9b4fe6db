#pragma once
// The case descriptor: the text that names a case to the user, from a template such as
// "Case #{CASENUM}" or "{NAME} ({AGE})". The template belongs to the project ([OPTIONS]
// "Description" of the options file); the dialog TCaseDescDlg edits this object.
#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

// What the descriptor reads of the open data: the data module by default.
struct CaseAccess {
  std::function<bool()> dataOpen;  // a data file is open (taken as open when not set)
  std::function<int()> fieldCount;
  std::function<QString(int)> fieldName;
  std::function<int(int)> fieldType;
  std::function<void(int)> goToRecord;  // physical record number
  std::function<int()> recordNumber;
  // The stored value of a field of the current case; throws when there is no such field.
  std::function<QString(const QString&)> fieldAsString;
};
CaseAccess dataModuleCaseAccess();

class CaseDescriptor {
 public:
  CaseDescriptor();
  explicit CaseDescriptor(CaseAccess access);

  // The template in force.
  QString CaseDescriptorTemplate;
  // Variables of the data file named in braces in the template at the last activation.
  QStringList CaseDescriptorVariables;
  // Text of the dialog's edit box ("Description String:").
  QString DescString;
  // Items of the dialog's variable list: "CASENUM" and the insertable variables.
  QStringList VarList;

  // [OPTIONS] "Description" of the project's options file (the default template when none):
  // becomes DescString and the template.
  void ReadDesc();
  // Fills VarList with "CASENUM" and every variable other than R3C_N0 that is neither a
  // document nor a memo; empties CaseDescriptorVariables.
  void ReadCaseDescriptor();
  // The template := DescString; the variables := every field named in braces in it.
  void ActivateDesc();
  // An edit of the box: the template follows at once (Cancel leaves it in force).
  void DescStringChange(const QString& text);
  // OK: activates DescString and stores it in the options file.
  void StoreDescription();
  // Back to "Case #{CASENUM}" (a project closed).
  void Reset();

  // The descriptor of case n; with `move` the data module goes to that case first.
  QString GetDesc(int caseNumber, bool move);
  // GetDesc of the current case with every ";" made a blank.
  QString GetDescNo();

  void setAccess(CaseAccess access) { access_ = std::move(access); }

 private:
  CaseAccess access_;
};

// The program's one case descriptor.
CaseDescriptor& caseDescriptor();

// The display form of a stored value: its value label when it has one, "Missing" for the
// missing codes, else the value itself.
QString CaseValueDisplay(const QString& variable, const QString& value);

}  // namespace vx
