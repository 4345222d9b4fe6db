/*
 * Runs a loaded classifier over documents and writes predictions into data through the
 * ClassifyDataFile interface. One implementation serves the project data module, sending variables
 * and labels to the open Stata file when DataBackend is 2; the other serves an external table
 * opened exclusively by path. The writers count which target names exist and ask yes/no about
 * creating and overwriting them. They then add the fields, set labels and decimals, save the
 * variable list, walk the records with edit, set and post, and finally return to the starting
 * record. TClassifyDlg fills its lists when shown, loads the chosen model from ModelsFolder and
 * frees it after every run. TSelectTextDlg and TSaveClassDlg collect the text variables and output
 * names that SavePredictionsInTable and SavePredictionsInStata use.
 */
#include "classification/ClassifyFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>

#include "classification/TableDocumentFields.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/StataCases.h"
#include "data/StataObj2.h"
#include "data/VariableListFiles.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "services/DocumentText.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// Gives GetDocumentText access to the data module's current record through the DocumentFieldSource
// interface.
class DataModuleDocuments final : public DocumentFieldSource {
 public:
  int fieldType(const QString& variable) override { return DM().GetFieldType(variable); }
  QString fieldAsString(const QString& variable) override {
    return DM().GetFieldAsString(variable);
  }
};

// The variable of the open Stata file with that name (any letter case), or null.
TVarInfo* stataVariable(TStataObj& file, const QString& name) {
  // The first match in varList order is returned.
  for (TVarInfo& v : file.varList)
    if (v.vname.compare(name, Qt::CaseInsensitive) == 0) return &v;
  return nullptr;
}

// ClassifyDataFile over the project data module. With DataBackend 2, new variables, labels and
// records go to the open Stata file; otherwise they go to the case table and the project's
// variable list. labelled_ collects integer variables whose label lists saveVariables
// reassociates.
class ProjectDataFile : public ClassifyDataFile {
 public:
  // Only string, memo and wide-string fields count as text, plus blobs that IsDocumentBlob
  // accepts; R3C_N0 is skipped in any letter case.
  QStringList textVariables() override {
    QStringList out;
    TDM& dm = DM();
    for (int i = 0; i < dm.GetFieldCount(); ++i) {
      const QString name = dm.GetFieldName(i);
      if (name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0) continue;
      const int type = dm.GetFieldTypeByIndex(i);
      if (type == ftString || type == ftMemo || type == ftWideString ||
          (type == ftBlob && IsDocumentBlob(dm.Table1, name)))
        out << name;
    }
    return out;
  }
  bool fieldExists(const QString& name) override { return DM().FieldExists(name); }
  void restructure(const QString& fieldList, const QStringList& replace) override {
    TDM& dm = DM();
    // A Stata project keeps its cases in the Stata file: the variables go there, never into
    // the case table beside it.
    if (dm.DataBackend == 2) {
      restructureStata(fieldList, replace);
      return;
    }
    // The table is closed around RestructureTable and reopened through ReopenDatafile when that is
    // set; replaced names are passed joined by ';'.
    dm.CloseDataTable();
    dm.RestructureTable(fieldList, replace.join(QLatin1Char(';')), QString());
    if (dm.ReopenDatafile) dm.ReopenDatafile();
  }
  void setValueLabel(const QString& name, int code, const QString& label) override {
    if (DM().DataBackend == 2) {
      TStataObj* file = OpenStataData();
      TVarInfo* v = file ? stataVariable(*file, name) : nullptr;
      // Nothing is written when the variable is not found or has no label list.
      if (!v || v->valueLabelName.isEmpty()) return;
      file->AddLabel(v->valueLabelName, code, QString());  // a code has one label
      file->AddLabel(v->valueLabelName, code, label);
      DM().StataModified = true;
      return;
    }
    // The variable list is rebuilt from the data module before the label is set on it.
    ReloadVariableListFromDM();
    SetValueLabel(name, code, label);
  }
  void setVariableLabel(const QString& name, const QString& label) override {
    if (DM().DataBackend == 2) {
      TStataObj* file = OpenStataData();
      if (TVarInfo* v = file ? stataVariable(*file, name) : nullptr) v->vdesc = label;
      DM().StataModified = true;
      return;
    }
    SetVariableLabel(name, label);
  }
  void setDecimals(const QString& name, int decimals) override {
    // Stata keeps the scores as doubles in its own display format.
    if (DM().DataBackend == 2) return;
    SetVariableDecimals(name, decimals);
  }
  void saveVariables() override {
    TDM& dm = DM();
    if (dm.DataBackend == 2) {
      // The display width follows the longest label now that the list is filled.
      if (TStataObj* file = OpenStataData())
        for (const QString& name : labelled_)
          if (TVarInfo* v = stataVariable(*file, name))
            file->AssociateLabelList(v->vname, v->valueLabelName);
      dm.StataModified = true;
      ReloadVariableListFromDM();
      return;
    }
    // Other backends write the variable list first, then the value-label file.
    SaveVariableList();
    SaveValueLabelFile();
  }
  int currentRecord() override { return DM().GetRecordNum(); }
  void goToRecord(int record) override { DM().GoToRecord(record); }
  void setControlsEnabled(bool enabled) override {
    if (enabled)
      DM().EnableDataControls();
    else
      DM().DisableDataControls();
  }
  int recordCount() override { return DM().GetRecordCount(); }
  void first() override { DM().FirstRecord(); }
  void next() override { DM().NextRecord(); }
  bool eof() override { return DM().IsEof(); }
  QString text(const QString& variable) override {
    // A fresh adapter is made for each call and reads the variable from the current record.
    DataModuleDocuments documents;
    return GetDocumentText(documents, variable);
  }
  void edit() override { DM().EditRecord(); }
  void setInteger(const QString& name, int value) override { DM().SetFieldAsInteger(name, value); }
  void setFloat(const QString& name, double value) override { DM().SetFieldAsFloat(name, value); }
  void post() override { DM().PostRecord(); }

 private:
  // The Stata form of the variables ("name,I,4,NULL;name,DOUBLE,8,4,NULL"): integers get a
  // label list named after them; same-named variables are replaced by the backend.
  void restructureStata(const QString& fieldList, const QStringList& replace) {
    TDM& dm = DM();
    TStataObj* file = OpenStataData();
    // Throws when the data module has no Stata data or no file can be opened.
    if (!dm.StataData || !file) throw std::runtime_error("No Stata data file is open.");
    QString lines, predicted;
    // Each ';'-separated entry becomes one TAB line. Example: "P,I,4,NULL;S1,DOUBLE,8,4,NULL"
    // gives "P\tI\t4\t\r\n" and "S1\tB\t8\t\r\n", and P becomes predicted.
    for (const QString& entry : fieldList.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString name = entry.section(QLatin1Char(','), 0, 0).trimmed();
      const bool integer = entry.section(QLatin1Char(','), 1, 1).trimmed().toUpper() == u"I";
      lines += name + (integer ? QStringLiteral("\tI\t4\t\r\n") : QStringLiteral("\tB\t8\t\r\n"));
      // Only the first integer entry gets a label list.
      if (integer && predicted.isEmpty()) predicted = name;
    }
    QString list;
    if (!predicted.isEmpty()) {
      // The list of a replaced variable is emptied and used again unless a kept variable
      // shares it; otherwise a free name is taken.
      const auto usedByKept = [&](const QString& candidate) {
        for (const TVarInfo& v : file->varList)
          if (v.valueLabelName == candidate && !replace.contains(v.vname, Qt::CaseInsensitive))
            return true;
        return false;
      };
      list = predicted;
      // Example: if kept variables use lists P and P1, the loop tries P, then P1, then settles on
      // P2.
      for (int n = 1; usedByKept(list); ++n) list = predicted + QString::number(n);
    }
    // A list already under the chosen name is taken out of the map and held while the variables
    // are added. A failed add puts it back; on success the old entries are discarded.
    const auto old = file->AllLabelLists.find(list);
    std::optional<TLabelList> emptied;
    if (old != file->AllLabelLists.end()) {
      emptied = std::move(old->second);
      file->AllLabelLists.erase(old);
    }
    // The field lines are handed over in PendingFieldList for the duration of AddStataVariables,
    // and it is cleared on both paths.
    PendingFieldList() = lines;
    try {
      dm.AddStataVariables(*dm.StataData, !list.isEmpty(), list, nullptr);
    } catch (...) {
      PendingFieldList().clear();
      // The held list goes back into the file returned by a fresh OpenStataData call before the
      // exception continues.
      if (TStataObj* again = OpenStataData(); again && emptied)
        again->AllLabelLists[list] = std::move(*emptied);
      throw;
    }
    PendingFieldList().clear();
    // Recorded so that saveVariables associates the predicted variable with its label list.
    if (!predicted.isEmpty()) labelled_ << predicted;
    ReloadVariableListFromDM();
  }

  QStringList labelled_;
};

// An external data table: restructured in place, its own variable list and value labels.
class ExternalDataFile : public ClassifyDataFile {
 public:
  // The path is made absolute, then the table is opened and list_ built from its fields; an open
  // failure throws a message naming the path.
  explicit ExternalDataFile(const QString& path) : path_(QFileInfo(path).absoluteFilePath()) {
    open();
    loadVariables();
  }
  QStringList textVariables() override {
    QStringList out;
    for (int i = 0; i < table_.fieldCount(); ++i) {
      const DbfField& f = table_.field(i);
      if (f.name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0) continue;
      const int type = static_cast<int>(f.typeCode());
      // Unlike the project data, every blob field counts as text here.
      if (type == ftString || type == ftMemo || type == ftWideString || type == ftBlob)
        out << f.name;
    }
    return out;
  }
  bool fieldExists(const QString& name) override { return table_.fieldIndex(name) >= 0; }
  void restructure(const QString& fieldList, const QStringList& replace) override {
    // The table must be closed for restructureTable, which adds the parsed fields and removes the
    // replaced names.
    table_.close();
    RestructurePlan plan;
    plan.add = parseFieldList(fieldList, false);
    plan.remove = replace;
    try {
      restructureTable(path_, plan);
    } catch (...) {
      // On failure the table is reopened before rethrowing, while list_ keeps the old fields.
      open();
      throw;
    }
    open();
    // After success, both the table and list_ are rebuilt, so later find calls see the new fields.
    loadVariables();
  }
  void setValueLabel(const QString& name, int code, const QString& label) override {
    // Labels, descriptions and decimals change only list_ in memory; saveVariables writes them to
    // the .STR and .VLB files beside the table.
    if (VariableInfo* v = find(name)) v->ValueLabels.set(code, label);
  }
  void setVariableLabel(const QString& name, const QString& label) override {
    if (VariableInfo* v = find(name)) v->ShortDesc = label;
  }
  void setDecimals(const QString& name, int decimals) override {
    if (VariableInfo* v = find(name)) v->NbDec = std::uint8_t(decimals);
  }
  void saveVariables() override {
    WriteVariableListFile(list_, ChangeFileExt(path_, QStringLiteral(".STR")), false);
    WriteValueLabelFile(list_, ChangeFileExt(path_, QStringLiteral(".VLB")), false);
  }
  int currentRecord() override { return int(table_.recNo()); }
  void goToRecord(int record) override {
    // Record numbers below 1 are ignored.
    if (record > 0) table_.goTo(std::uint32_t(record));
  }
  // An external table has no data controls, so this does nothing.
  void setControlsEnabled(bool) override {}
  int recordCount() override { return table_.recordCount(); }
  void first() override { table_.first(); }
  void next() override { table_.next(); }
  bool eof() override { return table_.eof(); }
  QString text(const QString& variable) override {
    TableDocumentFields documents(table_);
    return GetTableDocumentText(documents, variable);
  }
  void edit() override { table_.edit(); }
  void setInteger(const QString& name, int value) override {
    // fieldIndexOrThrow turns an unknown name into an exception, which SavePredictionsInTable lets
    // propagate.
    table_.setInteger(table_.fieldIndexOrThrow(name), value);
  }
  void setFloat(const QString& name, double value) override {
    table_.setFloat(table_.fieldIndexOrThrow(name), value);
  }
  void post() override { table_.post(); }

 private:
  // Splits the path into folder and file name for XbaseTable and opens the table exclusively. Any
  // std::exception from open is rethrown as runtime_error with the path.
  void open() {
    const QFileInfo info(path_);
    table_.databaseName = info.absolutePath();
    table_.tableName = info.fileName();
    table_.exclusive = true;
    try {
      table_.open();
    } catch (const std::exception& e) {
      throw std::runtime_error(QStringLiteral("Cannot open %1: %2")
                                   .arg(path_, QString::fromUtf8(e.what()))
                                   .toStdString());
    }
  }
  // Builds list_ from the table's field names, with a type lookup that returns 0 for an unknown
  // name.
  void loadVariables() {
    QStringList names;
    for (int i = 0; i < table_.fieldCount(); ++i) names << table_.field(i).name;
    VariableSource source;
    source.fieldType = [this](const QString& name) {
      const int i = table_.fieldIndex(name);
      return i < 0 ? 0 : static_cast<int>(table_.field(i).typeCode());
    };
    BuildVariableListInto(list_, path_, names, source);
  }
  // Case-insensitive linear search of list_; null when absent.
  VariableInfo* find(const QString& name) {
    for (int i = 0; i < list_.size(); ++i)
      if (list_[i].Name.compare(name, Qt::CaseInsensitive) == 0) return &list_[i];
    return nullptr;
  }

  QString path_;
  XbaseTable table_;
  VariableList list_;
};

// Line edit for a variable name: at most length characters, a letter followed by letters, digits
// or underscores, upper-cased as the user types.
QLineEdit* nameEdit(QWidget* parent, const char* name, int length) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setMaxLength(length);
  e->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[A-Za-z][A-Za-z0-9_]*")), e));
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    // Text is set only when case differs, so input already in upper case is left alone.
    if (t != t.toUpper()) e->setText(t.toUpper());
  });
  return e;
}

}  // namespace

std::unique_ptr<ClassifyDataFile> ProjectClassifyDataFile() {
  return std::make_unique<ProjectDataFile>();
}

// The table is opened in the constructor, so an unreadable table throws here.
std::unique_ptr<ClassifyDataFile> TableClassifyDataFile(const QString& tablePath) {
  return std::make_unique<ExternalDataFile>(tablePath);
}

TSelectTextDlg::TSelectTextDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SelectTextDlg"));
  setWindowTitle(tr("Text Selection"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Text variables:"), this));
  VarList = new QListWidget(this);
  VarList->setObjectName(QStringLiteral("VarList"));
  layout->addWidget(VarList, 1);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // OK stays enabled only while at least one variable is checked.
  connect(VarList, &QListWidget::itemChanged, this,
          [this] { OKBtn->setEnabled(!checkedVariables().isEmpty()); });
}

void TSelectTextDlg::SetVariables(const QStringList& variables, const QStringList& preferred) {
  // Signals are blocked while filling, so itemChanged does not fire per item; OK is updated once
  // at the end.
  const QSignalBlocker block(VarList);
  VarList->clear();
  bool any = false;
  // If no variable is in preferred, all are checked; otherwise only the preferred ones, matched in
  // any case. Example: A, B with preferred "b" checks only B; with preferred "X" both are checked.
  for (const QString& v : variables) any = any || preferred.contains(v, Qt::CaseInsensitive);
  for (const QString& v : variables) {
    auto* item = new QListWidgetItem(v, VarList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const bool checked = !any || preferred.contains(v, Qt::CaseInsensitive);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
  OKBtn->setEnabled(!checkedVariables().isEmpty());
}

QStringList TSelectTextDlg::checkedVariables() const {
  QStringList out;
  for (int i = 0; i < VarList->count(); ++i)
    if (VarList->item(i)->checkState() == Qt::Checked) out << VarList->item(i)->text();
  return out;
}

TSaveClassDlg::TSaveClassDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SaveClassDlg"));
  setWindowTitle(tr("Save classification data"));
  auto* form = new QFormLayout(this);
  isSavePredicted = new QCheckBox(tr("Save predicted class"), this);
  isSavePredicted->setObjectName(QStringLiteral("isSavePredicted"));
  // Saving the predicted class starts checked and scores unchecked; names are limited to 10
  // characters and prefixes to 7.
  isSavePredicted->setChecked(true);
  VarName = nameEdit(this, "VarName", 10);
  form->addRow(isSavePredicted);
  form->addRow(tr("Variable name:"), VarName);
  isSaveScores = new QCheckBox(tr("Save scores"), this);
  isSaveScores->setObjectName(QStringLiteral("isSaveScores"));
  VarPrefix = nameEdit(this, "VarPrefix", 7);
  form->addRow(isSaveScores);
  form->addRow(tr("Variable prefix:"), VarPrefix);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  form->addRow(buttons);
  connect(isSavePredicted, &QCheckBox::toggled, this, [this] { CheckButtons(); });
  connect(isSaveScores, &QCheckBox::toggled, this, [this] { CheckButtons(); });
  connect(VarName, &QLineEdit::textChanged, this, [this] { CheckButtons(); });
  connect(VarPrefix, &QLineEdit::textChanged, this, [this] { CheckButtons(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Sets the initial OK state from the default options.
  CheckButtons();
}

void TSaveClassDlg::CheckButtons() {
  const bool predicted = isSavePredicted->isChecked();
  const bool scores = isSaveScores->isChecked();
  // OK needs at least one option checked, and each checked option needs a name of two or more
  // characters. Example: scores only with prefix "S" disables OK; "SC" enables it.
  OKBtn->setEnabled((predicted || scores) && (!predicted || VarName->text().size() >= 2) &&
                    (!scores || VarPrefix->text().size() >= 2));
}

void TSaveClassDlg::OKBtnClick() {
  // Guards against a disabled OK, since this is also callable directly.
  if (!OKBtn->isEnabled()) return;
  if (isSavePredicted->isChecked()) {
    QString name = VarName->text();
    // An invalid name or the name of VariableToPredict keeps the dialog open; otherwise the
    // normalized name is written back into VarName before accept.
    if (!NormalizeFieldName(name)) {
      ShowMessageText(tr("Invalid var name"));
      return;
    }
    if (name.compare(VariableToPredict, Qt::CaseInsensitive) == 0) {
      ShowMessageText(tr("Cannot overwrite this variable"));
      return;
    }
    VarName->setText(name);
  }
  accept();
}

QString CreateOverwriteQuestion(int created, int existing) {
  QString q = QStringLiteral("Do you want to");
  if (created > 0) {
    // Example: created 2 and existing 1 give "Do you want to create 2 new variables and overwrite
    // 1 existing variable?".
    q = QStringLiteral("%1 create %2 new variable").arg(q).arg(created);
    if (created >= 2) q += QLatin1Char('s');
    if (existing > 0) q += QStringLiteral(" and");
  }
  if (existing > 0) {
    q = QStringLiteral("%1 overwrite %2 existing variable").arg(q).arg(existing);
    if (existing >= 2) q += QLatin1Char('s');
  }
  return q + QLatin1Char('?');
}

QStringList PredictionVariableNames(const SavePredictionOptions& o) {
  QStringList names;
  if (o.SavePredicted) names << o.VarName;
  if (o.SaveScores)
    for (int i = 1; i <= o.ClassHeaders.size(); ++i) names << o.VarPrefix + QString::number(i);
  return names;
}

bool SavePredictionsInTable(ClassifyDataFile& data, const std::map<int, PredictionRow>& rows,
                            const SavePredictionOptions& o) {
  const QStringList names = PredictionVariableNames(o);
  // With neither option set, false is returned without asking.
  if (names.isEmpty()) return false;
  QStringList added;
  int existing = 0;
  for (const QString& name : names)
    if (data.fieldExists(name))
      ++existing;
    else
      added << name;
  // Declining returns false before anything changes.
  if (!AskYesNo(CreateOverwriteQuestion(static_cast<int>(added.size()), existing))) return false;
  const int current = data.currentRecord();
  if (!added.isEmpty()) {
    QStringList fields;
    // The predicted variable is added as an integer and each score as a DOUBLE. Nothing is passed
    // as replaced, so existing fields are kept and overwritten record by record.
    for (const QString& name : added)
      fields << (o.SavePredicted && name == o.VarName ? name + QStringLiteral(",I,4,NULL")
                                                      : name + QStringLiteral(",DOUBLE,8,4,NULL"));
    ShowProgress(QStringLiteral("Restructuring"), false, 0);
    data.restructure(fields.join(QLatin1Char(';')), {});
    for (const QString& name : added) {
      if (o.SavePredicted && name == o.VarName) {
        data.setVariableLabel(name, QStringLiteral("Prediction of %1").arg(o.VariableToPredict));
        for (const auto& [value, label] : o.Labels) data.setValueLabel(name, value, label);
      } else {
        // The header index is read back from the name. Example: prefix SC and name SC3 give 3,
        // labelled with ClassHeaders[2].
        const int i = name.mid(o.VarPrefix.size()).toInt();
        data.setVariableLabel(name,
                              QStringLiteral("Score for %1").arg(o.ClassHeaders.value(i - 1)));
        data.setDecimals(name, 4);
      }
    }
    // Labels and decimals are set only on added variables; existing ones keep theirs.
    data.saveVariables();
  }
  std::map<QString, int> values;
  // Maps each label text back to its value; for a duplicate label, emplace keeps the first one
  // met.
  for (const auto& [value, label] : o.Labels) values.emplace(label, value);
  // total is at least 1, so progress never divides by zero.
  const int total = std::max(1, data.recordCount());
  int done = 0;
  data.setControlsEnabled(false);
  for (data.first(); !data.eof(); data.next()) {
    // rows is keyed by record number; records without a row are not edited but still count toward
    // progress.
    const auto row = rows.find(data.currentRecord());
    if (row != rows.end()) {
      data.edit();
      if (o.SavePredicted) {
        const auto v = values.find(row->second.Label);
        // A label without a value is skipped; the record is still posted.
        if (v != values.end()) data.setInteger(o.VarName, v->second);
      }
      if (o.SaveScores)
        for (int i = 0; i < row->second.Scores.size() && i < o.ClassHeaders.size(); ++i) {
          bool ok = false;
          const double score = row->second.Scores[i].toDouble(&ok);
          // Scores that do not parse are skipped, and no more scores are written than there are
          // class headers.
          if (ok) data.setFloat(o.VarPrefix + QString::number(i + 1), score);
        }
      data.post();
    }
    ShowProgress(QStringLiteral("Saving data"), false, 100.0 * ++done / total);
  }
  ShowProgress(QString(), false, 0);
  // Returns to the record that was current before the walk, then re-enables the controls.
  data.goToRecord(current);
  data.setControlsEnabled(true);
  return true;
}

bool SavePredictionsInStata(const std::map<int, PredictionRow>& rows,
                            const SavePredictionOptions& o) {
  TDM& dm = DM();
  // Works only on the data module with DataBackend 2 and open Stata data; otherwise it throws.
  if (dm.DataBackend != 2 || !dm.StataData) throw std::runtime_error("No Stata data file is open.");
  const QStringList names = PredictionVariableNames(o);
  if (names.isEmpty()) return false;
  int existing = 0;
  for (const QString& name : names)
    if (dm.FieldExists(name)) ++existing;
  // The number to be created is the count of all names minus those already present.
  if (!AskYesNo(CreateOverwriteQuestion(static_cast<int>(names.size()) - existing, existing)))
    return false;
  QString list;
  for (const QString& name : names) {
    if (o.SavePredicted && name == o.VarName) {
      list += name + QStringLiteral("\tI\t4\tPrediction of %1\r\n").arg(o.VariableToPredict);
    } else {
      const int i = name.mid(o.VarPrefix.size()).toInt();
      list += name + QStringLiteral("\tB\t8\tScore for %1\r\n").arg(o.ClassHeaders.value(i - 1));
    }
  }
  QString labelList;
  // The prediction reuses the label list of the variable it predicts, matched in any case; with
  // several matches the last one wins.
  if (TStataObj* file = OpenStataData())
    for (const TVarInfo& v : file->varList)
      if (v.vname.compare(o.VariableToPredict, Qt::CaseInsensitive) == 0)
        labelList = v.valueLabelName;
  const int current = dm.GetRecordNum();
  ShowProgress(QStringLiteral("Creating new variables"), false, 0);
  PendingFieldList() = list;
  try {
    // A label list is attached only when the prediction is saved and the predicted-on variable has
    // one.
    dm.AddStataVariables(*dm.StataData, o.SavePredicted && !labelList.isEmpty(), labelList,
                         nullptr);
  } catch (...) {
    PendingFieldList().clear();
    ShowProgress(QString(), false, 0);
    throw;
  }
  PendingFieldList().clear();
  std::map<QString, int> values;
  for (const auto& [value, label] : o.Labels) values.emplace(label, value);
  const int total = std::max(1, dm.GetRecordCount());
  int done = 0;
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
    const auto row = rows.find(dm.GetRecordNum());
    if (row != rows.end()) {
      dm.EditRecord();
      try {
        if (o.SavePredicted) {
          const auto v = values.find(row->second.Label);
          if (v != values.end()) dm.SetFieldAsInteger(o.VarName, v->second);
        }
        if (o.SaveScores)
          for (int i = 0; i < row->second.Scores.size() && i < o.ClassHeaders.size(); ++i) {
            bool ok = false;
            const double score = row->second.Scores[i].toDouble(&ok);
            if (ok) dm.SetFieldAsFloat(o.VarPrefix + QString::number(i + 1), score);
          }
      } catch (const std::exception&) {
        // A value that cannot be written is skipped; the record is still posted.
      }
      dm.PostRecord();
    }
    ShowProgress(QStringLiteral("Saving data"), false, 100.0 * ++done / total);
  }
  ShowProgress(QString(), false, 0);
  // The file is marked modified and the variable list rebuilt from the data module. The starting
  // record is restored only when it was positive.
  dm.StataModified = true;
  ReloadVariableListFromDM();
  if (current > 0) dm.GoToRecord(current);
  return true;
}

TClassifyDlg::TClassifyDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ClassifyDlg"));
  setWindowTitle(tr("Automatic document classification"));
  resize(535, 208);
  auto* form = new QFormLayout(this);
  Varlist = new QListWidget(this);
  Varlist->setObjectName(QStringLiteral("Varlist"));
  form->addRow(tr("Text variables:"), Varlist);
  auto* modelRow = new QHBoxLayout;
  ModelList = new QComboBox(this);
  ModelList->setObjectName(QStringLiteral("ModelList"));
  ModelList->setMaxVisibleItems(30);
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("..."));
  InfoBtn = new QToolButton(this);
  InfoBtn->setObjectName(QStringLiteral("InfoBtn"));
  InfoBtn->setText(QStringLiteral("i"));
  InfoBtn->setToolTip(tr("Get detailed information about processing"));
  InfoBtn->setEnabled(false);
  modelRow->addWidget(ModelList, 1);
  modelRow->addWidget(SpeedButton1);
  modelRow->addWidget(InfoBtn);
  form->addRow(tr("Classifier:"), modelRow);
  VarName = nameEdit(this, "VarName", 10);
  form->addRow(tr("Predicted variable:"), VarName);
  auto* scoreRow = new QHBoxLayout;
  isSaveScore = new QCheckBox(tr("Save confidence score"), this);
  isSaveScore->setObjectName(QStringLiteral("isSaveScore"));
  isStorePredicted = new QRadioButton(tr("Predicted class"), this);
  isStorePredicted->setObjectName(QStringLiteral("isStorePredicted"));
  isStorePredicted->setChecked(true);
  isStoreAll = new QRadioButton(tr("All classes"), this);
  isStoreAll->setObjectName(QStringLiteral("isStoreAll"));
  scoreRow->addWidget(isSaveScore);
  scoreRow->addWidget(isStorePredicted);
  scoreRow->addWidget(isStoreAll);
  form->addRow(scoreRow);
  Panel1 = new QWidget(this);
  auto* p1 = new QHBoxLayout(Panel1);
  Label4 = new QLabel(tr("Store in variable:"), Panel1);
  ScoreVarName = nameEdit(Panel1, "ScoreVarName", 10);
  p1->addWidget(Label4);
  p1->addWidget(ScoreVarName);
  form->addRow(Panel1);
  Panel2 = new QWidget(this);
  auto* p2 = new QHBoxLayout(Panel2);
  isClassName = new QRadioButton(tr("Use class name"), Panel2);
  isClassName->setObjectName(QStringLiteral("isClassName"));
  isClassName->setChecked(true);
  isPrefix = new QRadioButton(tr("Prefix:"), Panel2);
  isPrefix->setObjectName(QStringLiteral("isPrefix"));
  Prefix = nameEdit(Panel2, "Prefix", 7);
  p2->addWidget(isClassName);
  p2->addWidget(isPrefix);
  p2->addWidget(Prefix);
  form->addRow(Panel2);
  ClassifyDocumentsBtn = new QPushButton(tr("OK"), this);
  ClassifyDocumentsBtn->setObjectName(QStringLiteral("ClassifyDocumentsBtn"));
  ClassifyDocumentsBtn->setDefault(true);
  form->addRow(ClassifyDocumentsBtn);

  // The data source, categorizer factory and model-file chooser are replaceable function members.
  // These defaults use the project data, one ModelEngineInstance per model and a file dialog on
  // ModelsFolder.
  DataFile = [] { return ProjectClassifyDataFile(); };
  MakeCategorizer = [](const TVXModel& m) -> TVXModel::Categorizer {
    // The closure holds the engine by shared_ptr, so it lives as long as any copy of the
    // categorizer.
    auto engine = std::make_shared<ModelEngineInstance>(m);
    return
        [engine](const QString& text, double& tokens) { return engine->categorize(text, tokens); };
  };
  ChooseModelFile = [this] {
    return interaction().chooseOpenFile(tr("Classifier model"), ModelsFolder,
                                        QStringLiteral("Classifier model (*.vclas)"));
  };

  for (QLineEdit* e : {VarName, ScoreVarName, Prefix}) {
    connect(e, &QLineEdit::textChanged, this, [this] { RefreshButtons(); });
    // On leaving a field, a non-empty name that NormalizeFieldName rejects is reported, and the
    // text is left as typed.
    connect(e, &QLineEdit::editingFinished, this, [e] {
      QString name = e->text();
      if (!name.isEmpty() && !NormalizeFieldName(name)) ShowMessageText(tr("Invalid var name"));
    });
  }
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
           isSaveScore, isStorePredicted, isStoreAll, isClassName, isPrefix})
    connect(b, &QAbstractButton::toggled, this, [this] { RefreshButtons(); });
  connect(Varlist, &QListWidget::itemChanged, this, [this] { RefreshButtons(); });
  connect(ModelList, &QComboBox::activated, this, [this] { ModelListChange(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(InfoBtn, &QToolButton::clicked, this, [this] { InfoBtnClick(); });
  connect(ClassifyDocumentsBtn, &QPushButton::clicked, this, [this] {
    // The dialog is accepted whatever ClassifyDocumentsBtnClick returns.
    ClassifyDocumentsBtnClick();
    accept();
  });
  RefreshButtons();
}

TClassifyDlg::~TClassifyDlg() = default;

void TClassifyDlg::showEvent(QShowEvent* event) {
  // Each showing calls FormActivate, which does work only while initialize_ is set.
  QDialog::showEvent(event);
  FormActivate();
}

QStringList TClassifyDlg::checkedVariables() const {
  QStringList out;
  for (int i = 0; i < Varlist->count(); ++i)
    if (Varlist->item(i)->checkState() == Qt::Checked) out << Varlist->item(i)->text();
  return out;
}

QString TClassifyDlg::VarlistText() const {
  // Example: A and B checked gives "[A,B]"; none checked gives "[]", whose size of 2
  // RefreshButtons treats as nothing selected.
  return QLatin1Char('[') + checkedVariables().join(QLatin1Char(',')) + QLatin1Char(']');
}

void TClassifyDlg::FormActivate() {
  if (!initialize_) return;
  // Checks survive the refill by name: they are read before clearing and restored for names the
  // data still lists, compared case-sensitively.
  const QStringList checked = checkedVariables();
  Varlist->clear();
  if (DataFile) {
    std::unique_ptr<ClassifyDataFile> data = DataFile();
    for (const QString& name : data->textVariables()) {
      auto* item = new QListWidgetItem(name, Varlist);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(checked.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
  }
  // ModelsFolder falls back to the program's models folder only when empty.
  if (ModelsFolder.isEmpty()) ModelsFolder = programFolders().ModelsFolder;
  const QString previous = ModelList->currentText();
  ModelList->clear();
  for (const QFileInfo& f :
       QDir(ModelsFolder).entryInfoList({QStringLiteral("*.vclas")}, QDir::Files, QDir::Name))
    ModelList->addItem(f.completeBaseName());
  // The previous model stays selected if its file is still listed; otherwise the index is -1 and
  // no model is loaded.
  ModelList->setCurrentIndex(ModelList->findText(previous));
  // Every activation replaces the model with a fresh TVXModel, so modelLoaded_ is false until a
  // load succeeds.
  model_ = std::make_unique<TVXModel>();
  model_->WorkFolder = programFolders().WorkFolder;
  modelLoaded_ = false;
  if (ModelList->currentIndex() >= 0) ModelListChange();
  // Later showings keep the lists until ClassifyDocumentsBtnClick sets initialize_ again.
  initialize_ = false;
  RefreshButtons();
}

void TClassifyDlg::ModelListChange() {
  // A run frees the model, so it is recreated here when missing.
  if (!model_) {
    model_ = std::make_unique<TVXModel>();
    model_->WorkFolder = programFolders().WorkFolder;
  }
  modelLoaded_ = false;
  if (ModelList->currentIndex() >= 0) {
    try {
      model_->Clear();
      // The model is cleared, then loaded from ModelsFolder under the selected name. modelLoaded_
      // follows model_->Loaded, and a load error is shown and leaves it false.
      model_->LoadModel(
          QDir(ModelsFolder).filePath(ModelList->currentText() + kModelArchiveFileExtension));
      modelLoaded_ = model_->Loaded;
    } catch (const std::exception& e) {
      interaction().showPlainMessage(QString::fromUtf8(e.what()));
    }
  }
  RefreshButtons();
  InfoBtn->setEnabled(ModelList->currentIndex() >= 0);
}

void TClassifyDlg::SpeedButton1Click() {
  const QString file = ChooseModelFile ? ChooseModelFile() : QString();
  if (!file.isEmpty() && QFileInfo::exists(file)) {
    initialize_ = true;
    const QFileInfo info(file);
    // Only the models of the models folder can be chosen.
    ModelList->clear();
    for (const QFileInfo& f :
         QDir(ModelsFolder).entryInfoList({QStringLiteral("*.vclas")}, QDir::Files, QDir::Name))
      ModelList->addItem(f.completeBaseName());
    // A file outside ModelsFolder leaves nothing selected, so no model loads and OK stays
    // disabled.
    const bool inFolder = QDir(info.absolutePath()) == QDir(ModelsFolder);
    ModelList->setCurrentIndex(inFolder ? ModelList->findText(info.completeBaseName()) : -1);
    initialize_ = false;
    if (ModelList->currentIndex() >= 0) ModelListChange();
  }
  RefreshButtons();
}

void TClassifyDlg::InfoBtnClick() {
  // Shows InfoStr of whatever model is held, loaded or not.
  if (model_) ShowMessageText(model_->InfoStr);
}

void TClassifyDlg::RefreshButtons() {
  const bool score = isSaveScore->isChecked();
  isStorePredicted->setVisible(score);
  isStoreAll->setVisible(score);
  // The score panels follow the radio buttons: Panel1 for the predicted class only, Panel2 for all
  // classes, both hidden without scores.
  Panel2->setVisible(score && isStoreAll->isChecked());
  Panel1->setVisible(score && isStorePredicted->isChecked());
  Prefix->setEnabled(isPrefix->isChecked());
  const bool selected = ModelList->currentIndex() >= 0;
  InfoBtn->setEnabled(selected);
  const bool scoresReady =
      !score || (isStorePredicted->isChecked() && ScoreVarName->text().size() >= 2) ||
      (isStoreAll->isChecked() && (isClassName->isChecked() || Prefix->text().size() >= 2));
  // OK also needs a loaded model, at least one checked variable (text longer than "[]") and a
  // predicted name of two or more characters.
  ClassifyDocumentsBtn->setEnabled(selected && modelLoaded_ && VarlistText().size() > 2 &&
                                   VarName->text().size() >= 2 && scoresReady);
}

bool TClassifyDlg::ClassifyDocumentsBtnClick() {
  // Returns false without running when OK is disabled or the model or data source is missing.
  if (!ClassifyDocumentsBtn->isEnabled() || !model_ || !DataFile) return false;
  const bool ok = run();
  // Every run frees the model; the next showing loads it again.
  model_.reset();
  modelLoaded_ = false;
  initialize_ = true;
  return ok;
}

bool TClassifyDlg::run() {
  TVXModel& m = *model_;
  ClassifyRunOptions o;
  o.VarName = VarName->text();
  o.SaveScore = isSaveScore->isChecked();
  o.AllClasses = isStoreAll->isChecked();
  o.ScoreVarName = ScoreVarName->text();
  o.UseClassName = isClassName->isChecked();
  o.Prefix = Prefix->text();
  o.ModelName = ModelList->currentText();
  const QStringList labels = m.ClassifierOptions.LabelList;
  // Score names are derived from the options and the model's label lines; a clash with the
  // predicted name stops the run before any data changes.
  const QStringList scores = ScoreVariableNames(o, labels);
  if (scores.contains(o.VarName, Qt::CaseInsensitive)) {
    ShowMessageText(tr("Cannot create two variables with the same name!"));
    return false;
  }
  // The model's routine is never started from a model file.
  if (m.Analysis.isPreprocessing &&
      !AskYesNo(tr("The model was made with the preprocessing routine %1, which is not applied "
                   "here. Classify the documents anyway?")
                    .arg(m.Analysis.PreprocessingRoutine)))
    return false;
  std::unique_ptr<ClassifyDataFile> data = DataFile();
  QStringList existing;
  for (const QString& name : QStringList{o.VarName} + scores)
    if (data->fieldExists(name)) existing << name;
  if (!existing.isEmpty() && !AskYesNo(OverwriteQuestion(existing))) return false;

  const int current = data->currentRecord();
  bool ok = false;
  try {
    data->restructure(ClassifyFieldList(o.VarName, scores), existing);
    ShowProgress(tr("Initializing"), false, 0);
    // Code 0 is labelled Unclassified before the model's own label values are added.
    data->setValueLabel(o.VarName, 0, QStringLiteral("Unclassified"));
    for (const auto& [label, value] : LabelValues(labels))
      data->setValueLabel(o.VarName, value, label);
    for (int i = 0; i < scores.size(); ++i) {
      data->setDecimals(scores[i], 4);
      if (o.AllClasses)
        data->setVariableLabel(scores[i],
                               QStringLiteral("Score for %1").arg(TabField(labels.value(i), 2)));
    }
    data->setVariableLabel(o.VarName, QStringLiteral("Prediction using %1").arg(o.ModelName));
    data->saveVariables();
    data->setControlsEnabled(false);
    // A null categorizer is passed on when MakeCategorizer is unset.
    const TVXModel::Categorizer categorize = MakeCategorizer ? MakeCategorizer(m) : nullptr;
    // The stop flag is reset before classifying; the progress callback returns StopRequested, so
    // the user can interrupt the loop.
    stopFlag() = false;
    ClassifyAllCases(m, categorize, *data, o, scores, checkedVariables(), [](int done, int total) {
      ShowProgress(QStringLiteral("Classifying - %1").arg(done), true,
                   total > 0 ? 100.0 * done / total : 0);
      return StopRequested();
    });
    ok = true;
  } catch (const std::exception& e) {
    ShowProgress(QString(), false, 0);
    data->goToRecord(current);
    data->setControlsEnabled(true);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
  // The normal path ends with the same restoring steps as the error path.
  ShowProgress(QString(), false, 0);
  data->goToRecord(current);
  data->setControlsEnabled(true);
  return ok;
}

}  // namespace vx
