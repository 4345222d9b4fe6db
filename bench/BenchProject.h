// A project's case table for the benchmarks that read or change one: the record identifier
// and 20 variables (an ID, 9 integers, 5 doubles and 5 texts), opened as the current project.
// Also a quiet user who answers every question with Yes.
#pragma once

#include <QString>
#include <cstdio>
#include <vector>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx::bench {

// `n` cases with IDs from `first`.
inline void createCaseTable(const QString& path, int n, int first) {
  std::vector<DbfFieldSpec> fields{{"R3C_N0", DbfKind::Char, 12, 0, false},
                                   {"ID", DbfKind::Integer, 4, 0, true}};
  for (int i = 1; i <= 9; ++i)
    fields.push_back({QStringLiteral("I%1").arg(i), DbfKind::Integer, 4, 0, true});
  for (int i = 1; i <= 5; ++i)
    fields.push_back({QStringLiteral("D%1").arg(i), DbfKind::Double, 8, 2, true});
  for (int i = 1; i <= 5; ++i)
    fields.push_back({QStringLiteral("S%1").arg(i), DbfKind::Char, 20, 0, true});
  DbfTable::create(path, fields);
  XbaseTable t;
  t.tableName = path;
  t.exclusive = true;
  t.open();
  for (int c = 0; c < n; ++c) {
    t.append();
    t.setString(0, QString::number(c, 36));
    t.setInteger(1, first + c);
    for (int i = 0; i < 9; ++i) t.setInteger(2 + i, (c + i) % 100);
    for (int i = 0; i < 5; ++i) t.setFloat(11 + i, c * 0.25 + i);
    for (int i = 0; i < 5; ++i)
      t.setString(16 + i, QStringLiteral("text %1 %2").arg(i).arg(c % 1000));
    t.post();
  }
  t.close();
}

// The table as the open project; its variable list and options files beside it.
inline void openCaseTable(const QString& table) {
  projectState().DataFileName = table;
  projectState().ProjectFileName = ChangeFileExt(table, QStringLiteral(".tprj"));
  OptionsFileName() = ChangeFileExt(table, QStringLiteral(".vpj"));
  DM().Table1.exclusive = true;
  DM().OpenDataFile(table);
  ReloadVariableListFromDM();
}

class AnswerYes final : public UserInteraction {
 public:
  int showMessageDialog(const QString&, const QString&, bool yesNo) override {
    return yesNo ? mrYes : mrOk;
  }
  void showErrorBox(const QString& text) override {
    std::fprintf(stderr, "%s\n", qPrintable(text));
  }
  void showPlainMessage(const QString&) override {}
  void flash(const QString&, int) override {}
  bool inputQuery(const QString&, const QString&, QString&, bool, int) override { return false; }
  QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
  QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
  void showProgress(const QString&, bool, double) override {}
  void showStatusProgress(double) override {}
  void setStatusPanelText(int, const QString&) override {}
  void processEvents() override {}
  void setBusyCursor(bool) override {}
};

}  // namespace vx::bench
