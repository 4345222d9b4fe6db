#pragma once
// The Stata data file as the data module's second backend: a CaseDataSource over TStataObj.
// Dates reach the program as day numbers since 30 December 1899; missing values as the
// program's missing codes.
#include "data/DataModule.h"
#include "data/StataObj2.h"

namespace vx {

class StataCases final : public CaseDataSource {
 public:
  TStataObj obj;

  void open(const QString& path) override;
  void first() override { obj.First(); }
  void next() override { obj.Next(); }
  void prior() override { obj.Prior(); }
  bool eof() const override { return obj.StataEof; }
  bool bof() const override { return obj.StataBof; }
  int recordNumber() const override { return int(obj.recordNum); }
  void skip(int count) override;
  void goToRecord(int recordNumber) override { obj.GoToRecord(recordNumber); }
  int recordCount() const override { return int(obj.NbRecords); }
  int fieldCount() const override { return obj.NbVar; }
  void edit() override { obj.Edit(); }
  void post() override { obj.Post(false); }
  void append() override { obj.Append(); }
  void cancel() override { obj.Cancel(); }

  int fieldIndex(const QString& name) const override { return obj.GetVarNo(name); }
  QString fieldName(int index) const override { return info(index).vname; }
  QStringList fieldNames() const override;
  int fieldType(int index) const override;
  int fieldLength(int index) const override { return info(index).vsize; }
  QString fieldAsString(int index) const override;
  int fieldAsInteger(int index) const override;
  double fieldAsFloat(int index) const override;
  bool isFieldNull(int index) const override { return fieldAsString(index).isEmpty(); }
  void setFieldAsString(int index, const QString& value) override;
  void setFieldAsInteger(int index, int value) override;
  void setFieldAsFloat(int index, double value) override;
  void setFieldAsDocument(int index, const QString& text) override;
  void clearField(int index) override;
  int fieldAlignment(int) const override { return 2; }
  void setFieldAlignment(int, int) override {}

  void setFilterText(const QString& expression) override { obj.Filter = expression; }
  bool setFiltered(bool on) override;
  bool isFiltered() const override { return obj.isFiltered; }
  bool isStata() const override { return true; }
  bool hasValueLabelList(const QString& name) const override;
  void addVariables(const std::vector<NewVariable>& variables, bool withValueLabels,
                    const QString& labelListName, const QStringList& newLabels) override;

 private:
  const TVarInfo& info(int index) const;
  [[noreturn]] void refused(int index, const QString& value) const;
  // The reads go through the object's cursor and row cache, which change as they read.
  TStataObj& reader() const { return const_cast<TStataObj&>(obj); }
};

// Makes the data module open ".dta" files with StataCases and gives the variable list the
// Stata value labels. Called once at start-up.
void InstallStataBackend();
// The Stata file the data module works on, or null.
TStataObj* OpenStataData();
// Writes the open Stata file's pending changes (strL edits, appended cases) into it; nothing
// when no Stata file is open. Throws StataFileError when it cannot be written.
void SaveOpenStataData();

}  // namespace vx
