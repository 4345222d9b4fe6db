/*
 * Runs the regular expression editor: the user writes a pattern, tests it on a sample text, picks
 * or creates a category in a picker tree and stores the pattern with a weight as a tree item. Each
 * activation rebuilds the picker from the current model's tree and selects the location kept in
 * RegExLocation, which takeLocation updates. Tests run TryRegEx on a separate thread and report
 * back on the main thread, and testing_ blocks a second test meanwhile. Storing goes through the
 * store callback when set, else into the tree editor.
 */
#include "dictionaries/RegExFrm.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryPickersFrm.h"
#include "dictionaries/RegexEntries.h"
#include "dictionaries/TreeEdits.h"
#include "services/Messages.h"

namespace vx {
namespace {

// Adds a named button to the row. Auto-default is off, so pressing Enter in a text field presses
// none of these buttons.
QPushButton* regExButton(QWidget* parent, QBoxLayout* row, const char* name,
                         const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  row->addWidget(b);
  return b;
}

// Parses with the system locale first, then with a dot as decimal separator. Text that reads
// neither way, e.g. "abc", gives the weight 1.
double regExWeightValue(const QString& text) {
  bool ok = false;
  double v = QLocale().toDouble(text.trimmed(), &ok);
  if (!ok) v = QString(text.trimmed()).replace(u',', u'.').toDouble(&ok);
  return ok ? v : 1;
}

}  // namespace

TRegExDlg::TRegExDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("RegExDlg");
  setWindowTitle(tr("Regular Expression Editor"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Regular Expression:"), this));
  FromStr =
      new QLineEdit(QStringLiteral("([a-z0-9_\\.-]+)@([\\da-z\\.-]+)\\.([a-z\\.]{2,6})"), this);
  FromStr->setObjectName("FromStr");
  layout->addWidget(FromStr);
  layout->addWidget(new QLabel(tr("Sample text:"), this));
  memText = new QPlainTextEdit(
      tr("For more information, write to\ninfo@example.com before the end of the month."), this);
  memText->setObjectName("memText");
  layout->addWidget(memText);
  auto* testRow = new QHBoxLayout;
  testRow->addWidget(new QLabel(tr("Results"), this));
  testRow->addStretch();
  ElPopupButton1 = regExButton(this, testRow, "ElPopupButton1", tr("Test"));
  layout->addLayout(testRow);
  memResults = new QPlainTextEdit(this);
  memResults->setObjectName("memResults");
  memResults->setReadOnly(true);
  layout->addWidget(memResults);

  auto* locationRow = new QHBoxLayout;
  auto* locationLbl = new QLabel(tr("&Location:"), this);
  locationLbl->setObjectName("LocationLbl");
  locationRow->addWidget(locationLbl);
  ExistingCat = new QRadioButton(tr("Existing category"), this);
  ExistingCat->setObjectName("ExistingCat");
  ExistingCat->setChecked(true);
  NewCat = new QRadioButton(tr("New category"), this);
  NewCat->setObjectName("NewCat");
  auto* group = new QButtonGroup(this);
  group->addButton(ExistingCat);
  group->addButton(NewCat);
  locationRow->addWidget(ExistingCat);
  locationRow->addWidget(NewCat);
  NewCatName = new QLineEdit(this);
  NewCatName->setObjectName("NewCatName");
  locationRow->addWidget(NewCatName);
  auto* under = new QLabel(tr("Under:"), this);
  under->setObjectName("isUnder");
  locationRow->addWidget(under);
  layout->addLayout(locationRow);
  ToStr = new QTreeWidget(this);
  ToStr->setObjectName("ToStr");
  ToStr->setHeaderHidden(true);
  StylePickerTree(ToStr);
  layout->addWidget(ToStr, 1);

  auto* bottom = new QHBoxLayout;
  ToWeight = AddWeightBox(this, bottom, tr("&Weight:"), regExWeightValue);
  bottom->addStretch();
  AddBtn = regExButton(this, bottom, "AddBtn", tr("&Add"));
  OKBtn = regExButton(this, bottom, "OKBtn", tr("OK"));
  CancelBtn = regExButton(this, bottom, "CancelBtn", tr("Cancel"));
  CloseBtn = regExButton(this, bottom, "CloseBtn", tr("&Close"));
  layout->addLayout(bottom);

  connect(FromStr, &QLineEdit::textChanged, this, &TRegExDlg::ResetButtons);
  // Only user edits trigger this, so the setText below does not re-enter it. Parentheses are
  // removed and, unless the model is case sensitive, the name is upper-cased, e.g. "Food (x)"
  // becomes "FOOD X".
  connect(NewCatName, &QLineEdit::textEdited, this, [this](const QString& t) {
    QString f = t;
    f.remove(u'(').remove(u')');
    if (!currentModel().settings().CaseSensitive) f = f.toUpper();
    if (f != t) NewCatName->setText(f);
  });
  connect(NewCatName, &QLineEdit::textChanged, this, &TRegExDlg::ResetButtons);
  connect(group, &QButtonGroup::buttonClicked, this, &TRegExDlg::ResetButtons);
  connect(ElPopupButton1, &QPushButton::clicked, this, &TRegExDlg::Test);
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    if (takeLocation()) accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TRegExDlg::FormActivate() {
  // The picker is rebuilt on each activation, so the tree matches the model as it is now.
  picker = CategoryPicker::fromTree(currentModel().tree);
  FillPickerTree(ToStr, picker, false);
  if (QTreeWidgetItem* item = PickerItemAt(ToStr, picker.findLocation(RegExLocation())))
    ToStr->setCurrentItem(item);
  // Edit mode shows OK and Cancel; add mode shows Add and Close.
  OKBtn->setVisible(EditMode);
  CancelBtn->setVisible(EditMode);
  AddBtn->setVisible(!EditMode);
  CloseBtn->setVisible(!EditMode);
  FromStr->setFocus();
  ResetButtons();
}

void TRegExDlg::showEvent(QShowEvent* event) {
  FormActivate();
  QDialog::showEvent(event);
}

int TRegExDlg::exec() {
  FormActivate();
  return QDialog::exec();
}

void TRegExDlg::ResetButtons() {
  // Add and OK need a non-blank pattern and, when a new category is chosen, a non-blank name. Test
  // stays disabled while a test runs.
  const bool ok = !FromStr->text().trimmed().isEmpty() &&
                  (!NewCat->isChecked() || !NewCatName->text().trimmed().isEmpty());
  AddBtn->setEnabled(ok);
  OKBtn->setEnabled(ok);
  ElPopupButton1->setEnabled(!testing_);
}

void TRegExDlg::Test() {
  if (testing_) return;
  testing_ = true;
  ResetButtons();
  // The pattern and sample are copied before the thread starts, so the worker never touches the
  // widgets.
  const QString pattern = FromStr->text();
  const QString sample = memText->toPlainText();
  // The guard turns null if the dialog is destroyed before the test ends, and the result is then
  // dropped.
  QPointer<TRegExDlg> self(this);
  QThread* worker = QThread::create([self, pattern, sample] {
    const RegExTrial trial = TryRegEx(pattern, sample);
    // Posting to the application object runs this lambda on the main thread, where the widgets may
    // be updated.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [self, trial] {
      if (!self) return;
      self->memResults->setPlainText(trial.matches);
      self->testing_ = false;
      self->ResetButtons();
      if (!trial.error.isEmpty()) ShowErrorMessage(trial.error);
      Q_EMIT self->testFinished();
    });
  });
  // The thread object deletes itself once its function has returned.
  connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  worker->start();
}

bool TRegExDlg::takeLocation() {
  int node = PickerIndexOf(ToStr->currentItem());
  // No current item means the root.
  if (node < 0) node = 0;
  if (NewCat->isChecked()) {
    const AddCategoriesResult r =
        AddCategories(picker, node, NewCatName->text(), currentModel(), treeEditor());
    // A negative index means nothing was added, so focus returns to the name and no location is
    // taken.
    if (r.lastAdded < 0) {
      NewCatName->setFocus();
      return false;
    }
    // The tree is refilled so that the new category can be selected, and the radio buttons then go
    // back to an existing category.
    FillPickerTree(ToStr, picker, false);
    node = r.lastAdded;
    if (QTreeWidgetItem* item = PickerItemAt(ToStr, node)) ToStr->setCurrentItem(item);
    NewCatName->clear();
    ExistingCat->setChecked(true);
  }
  // The root is stored as "\" and any other node as its picker path.
  RegExLocation() = node <= 0 ? QStringLiteral("\\") : picker.location(node);
  return true;
}

bool TRegExDlg::AddBtnClick() {
  if (FromStr->text().trimmed().isEmpty()) {
    ShowMessageText(tr("No items to add"));
    return false;
  }
  if (!takeLocation()) return false;
  // E.g. pattern "a+b" with weight "2" gives "~a+b (2)".
  const QString item = RegExItemText(FromStr->text(), regExWeightValue(ToWeight->text()));
  // Without a store callback the item is added as an inclusion word, and it counts as stored when
  // the editor reports something added.
  const bool stored =
      store ? store(item, RegExLocation())
            : !treeEditor().AddAllInclusionWOrds(item, RegExLocation(), QString()).added.isEmpty();
  // The change notice and the clearing of the pattern happen even when nothing was stored.
  currentModel().NotifyDictionaryChanged();
  FromStr->clear();
  ResetButtons();
  return stored;
}

}  // namespace vx
