#include "MainTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include "TestEnv.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "dictionaries/CategorizationModel.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "platform/Zip.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "shell/EmptyCategorizationFrm.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyResults.h"
#include "shell/MainLifecycle.h"
#include "shell/ProjectUsers.h"

namespace vx::test {

void ResetProgramWideState() {
  ResetMainState();
  mainWindowHooks() = DefaultMainWindowHooks();
  programState() = ProgramState();
  textSettings() = TextProcessingSettings();
  projectState() = ProjectState();
  OptionsFileName().clear();
  AnsiDataFile() = false;
  ClearFormFactories();
  TDM& dm = DM();
  dm.Table1.close();
  dm.Table1.setFilter(QString());
  dm.Table1.setFiltered(false);
  dm.DataBackend = 1;
  dm.StataModified = false;
  dm.SupFileName.clear();
  currentUser() = CurrentUser();  // "Admin" with every right
  // A tree a test filled by hand would otherwise greet the next window's tree view.
  currentModel().tree.clear();
  frequencyPage() = FrequencyPageState();  // the list shown, as in a fresh run
  // A project without a model goes on without one unless a test answers the dialog.
  createCategorizationRunner() = [](QDialog&) { return int(QDialog::Rejected); };
  // Qt keeps the keyboard modifiers of the last key press it was handed and a
  // synthesized release does not clear them: after a test's Ctrl+key every later
  // selectRow() would toggle as if Ctrl were held. A bare press clears them.
  QWidget idle;
  QTest::keyPress(&idle, Qt::Key_Shift, Qt::NoModifier);
}

void WriteCaseTable(const QString& path, const std::vector<TestField>& fields,
                    const std::vector<QStringList>& rows) {
  std::vector<DbfFieldSpec> columns;
  for (const TestField& f : fields) {
    DbfFieldSpec column;
    column.name = f.name;
    column.kind = f.kind == 'N' ? DbfKind::Numeric : f.kind == 'M' ? DbfKind::Memo : DbfKind::Char;
    column.length = f.kind == 'N' ? 10 : 40;
    columns.push_back(column);
  }
  DbfTable::create(path, columns);
  XbaseTable table;
  table.tableName = path;
  table.open();
  for (const QStringList& row : rows) {
    table.append();
    for (int i = 0; i < int(fields.size()) && i < row.size(); ++i) {
      if (fields[i].kind == 'N')
        table.setFloat(i, row[i].toDouble());
      else
        table.setString(i, row[i]);
    }
    table.post();
  }
  table.close();
}

QString MakeSampleProject() {
  const QString root = freshFolder("sample");
  const QString archive = root + "/Verbolex Data.ZIP";
  QProcess tool;
  tool.start(binaryDir() + "/../tools/vx_make_sample", {fixture("sample/mini.tsv"), archive});
  if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit ||
      tool.exitCode() != 0)
    return {};
  if (!ExtractZip(archive, root, QString(), ZipOverwrite::Always, true).ok) return {};
  QFile::copy(root + "/Models/Jane Austen.vmodel", root + "/Jane Austen.vmodel");
  return root + "/Jane Austen.tprj";
}

void WriteIdxHeader(const QString& path, const QByteArray& key, const QByteArray& forCondition) {
  QByteArray header(512, '\0');
  header.replace(16, key.size(), key);
  header.replace(236, forCondition.size(), forCondition);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(header);
}

}  // namespace vx::test
