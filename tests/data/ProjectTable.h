#pragma once
// A small case table opened in the data module, for tests of the project files over real data.
#include <gtest/gtest.h>

#include "TestEnv.h"
#include "data/DataModule.h"
#include "data/Varorder.h"

namespace vx::test {

// Four cases: R3C_N0, NAME (Unicode 20), AGE (integer), SCORE (double), SEX (integer),
// DOC (document), NOTE (memo). Case 3 is Cléo, 45; case 4 holds an RTF document.
inline QString openProjectTable() {
  TDM& dm = DM();
  dm.Table1.close();
  dm.Table1.setFilter(QString());
  dm.Table1.setFiltered(false);
  dm.DataBackend = 1;
  const QString path = freshFolder("table") + "/HLDProj.dbf";
  ClearFieldList();
  PendingFieldList() =
      "R3C_N0,C,12;NAME,NVARCHAR,20,0,NULL;AGE,I,4,0,NULL;SCORE,B,8,2,NULL;SEX,I,4,0,NULL;"
      "DOC,BINARY,10,0;NOTE,M,10,0;";
  XbaseTable scratch;
  EXPECT_TRUE(CreateDataTable(scratch, path, false));
  XbaseTable t;
  t.tableName = path;
  t.open();
  const char* names[] = {"Ann", "Bob", "Cléo", "Dan"};
  const int ages[] = {31, 17, 45, 17};
  for (int i = 0; i < 4; ++i) {
    t.append();
    t.setString(0, QStringLiteral("ID%1").arg(i + 1, 10, 10, QLatin1Char('0')));
    t.setString(1, QString::fromUtf8(names[i]));
    t.setInteger(2, ages[i]);
    t.setFloat(3, 1.5 * i);
    t.setInteger(4, 1 + i % 2);
    if (i == 2)
      t.setBytes(5, QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("Ein Text über Cléo").toUtf8());
    if (i == 3) t.setBytes(5, QByteArray("{\\rtf1\\ansi Plain {\\b bold} end}"));
    t.setString(6, QStringLiteral("note %1").arg(i + 1));
    t.post();
  }
  t.close();
  dm.OpenDataFile(path);
  return path;
}

}  // namespace vx::test
