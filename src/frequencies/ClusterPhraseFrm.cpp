/*
 * Builds and runs the options dialog for cluster and phrase selection, which edits the shared
 * criteria returned by clusterPhraseCriteria() in place rather than on OK. Each widget change is
 * written straight back through takeCriteria. showCriteria does the opposite, copying the criteria
 * into the widgets, and raises loading_ so that those writes are not fed back. showEvent keeps a
 * snapshot of the criteria, and reject restores it, so Cancel undoes every live edit. The
 * minimum-frequency rule runs after changes to the include, exclude or maximum-items settings.
 */
#include "frequencies/ClusterPhraseFrm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "frequencies/PhraseOptions.h"
#include "services/Messages.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

// Sets the object name and returns the same pointer, so a widget can be created and named in one
// expression.
template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

QSpinBox* spin(QWidget* parent, const char* name, int low, int high) {
  auto* s = named(new QSpinBox(parent), name);
  s->setRange(low, high);
  return s;
}

}  // namespace

// Returns a reference to a static function, so callers can replace how the criterion list is
// produced. The default gives three entries, at indexes 0 to 2.
std::function<QStringList()>& TClusterPhraseDlg::criterionEntries() {
  static std::function<QStringList()> entries = [] {
    return QStringList{tr("Frequency"), tr("Case occurrence"), tr("TF*IDF")};
  };
  return entries;
}

TClusterPhraseDlg::TClusterPhraseDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ClusterPhraseDlg");
  setWindowTitle(tr("Options"));
  auto* layout = new QVBoxLayout(this);
  auto* processing = new QGroupBox(tr("Processing options"), this);
  auto* grid = new QGridLayout(processing);
  ForceInclude = named(new QCheckBox(tr("Add words with:"), processing), "ForceInclude");
  MinStatF = named(new QRadioButton(tr("frequency"), processing), "MinStatF");
  MinStatR =
      named(new QRadioButton(tr("case occurrence higher or equal to:"), processing), "MinStatR");
  MinStat = spin(processing, "MinStat", 1, 10000);
  ForceExclude = named(new QCheckBox(tr("Remove phrases with:"), processing), "ForceExclude");
  MinStatF2 = named(new QRadioButton(tr("frequency"), processing), "MinStatF2");
  MinStatR2 = named(new QRadioButton(tr("case occurrence less than:"), processing), "MinStatR2");
  MinStat2 = spin(processing, "MinStat2", 1, 10000);
  ForceExclude2 =
      named(new QCheckBox(tr("Remove words or phrases occuring in more than: "), processing),
            "ForceExclude2");
  MaxPct = spin(processing, "MaxPct", 1, 99);
  MaxItems = named(new QCheckBox(tr("Keep a maximum of"), processing), "MaxItems");
  NMaxItem = spin(processing, "NMaxItem", 10, 10000);
  MaxItemCriteria = named(new QComboBox(processing), "MaxItemCriteria");
  PredictingVar = named(new QComboBox(processing), "PredictingVar");
  // Each pair gets its own exclusive group. Without the groups, all four radio buttons would share
  // one parent and be auto-exclusive together, so checking a frequency option in one row would
  // clear the other row.
  for (auto [a, b] : {std::pair{MinStatF, MinStatR}, std::pair{MinStatF2, MinStatR2}}) {
    auto* g = new QButtonGroup(this);
    g->addButton(a);
    g->addButton(b);
  }
  grid->addWidget(ForceInclude, 0, 0);
  grid->addWidget(MinStatF, 0, 1);
  grid->addWidget(MinStatR, 0, 2);
  grid->addWidget(MinStat, 0, 3);
  grid->addWidget(ForceExclude, 1, 0);
  grid->addWidget(MinStatF2, 1, 1);
  grid->addWidget(MinStatR2, 1, 2);
  grid->addWidget(MinStat2, 1, 3);
  grid->addWidget(ForceExclude2, 2, 0);
  grid->addWidget(MaxPct, 2, 1);
  grid->addWidget(new QLabel(tr("percent of cases"), processing), 2, 2);
  grid->addWidget(MaxItems, 3, 0);
  grid->addWidget(NMaxItem, 3, 1);
  grid->addWidget(new QLabel(tr("items based on"), processing), 3, 2);
  grid->addWidget(MaxItemCriteria, 3, 3);
  grid->addWidget(PredictingVar, 3, 4);
  layout->addWidget(processing);

  auto* saving = new QGroupBox(tr("Saving options"), this);
  auto* save = new QGridLayout(saving);
  SaveDict = named(new QCheckBox(tr("Save into a new dictionary:"), saving), "SaveDict");
  SaveType1 = named(new QRadioButton(tr("All phrases"), saving), "SaveType1");
  SaveType2 =
      named(new QRadioButton(tr("All items meeting the above criteria"), saving), "SaveType2");
  save->addWidget(SaveDict, 0, 0);
  save->addWidget(SaveType1, 0, 1);
  save->addWidget(SaveType2, 1, 1);
  // The saving options start on "All phrases", and takeCriteria never stores them.
  SaveType1->setChecked(true);
  layout->addWidget(saving);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("BitBtn1");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("BitBtn2");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // These buttons use clicked, which fires only on user action. The checkboxes therefore do not
  // trigger the rule when showCriteria calls setChecked.
  for (QAbstractButton* b :
       {static_cast<QAbstractButton*>(ForceInclude), static_cast<QAbstractButton*>(ForceExclude),
        static_cast<QAbstractButton*>(MaxItems)})
    connect(b, &QAbstractButton::clicked, this, [this] { AdjustMinFreq(); });
  for (QSpinBox* s : {MinStat, MinStat2})
    connect(s, &QSpinBox::valueChanged, this, [this] { AdjustMinFreq(); });
  // Radio buttons report through toggled, so both buttons of a pair fire on one change.
  // takeCriteria simply runs twice.
  for (QAbstractButton* b :
       {static_cast<QAbstractButton*>(MinStatF), static_cast<QAbstractButton*>(MinStatR),
        static_cast<QAbstractButton*>(MinStatF2), static_cast<QAbstractButton*>(MinStatR2),
        static_cast<QAbstractButton*>(ForceExclude2)})
    connect(b, &QAbstractButton::toggled, this, [this] { takeCriteria(); });
  for (QSpinBox* s : {MaxPct, NMaxItem})
    connect(s, &QSpinBox::valueChanged, this, [this] { takeCriteria(); });
  connect(MaxItemCriteria, &QComboBox::currentIndexChanged, this,
          [this] { MaxItemCriteriaChange(); });
  showCriteria();
}

// The combo is refilled on every show. Its clear and addItems emit currentIndexChanged, and
// loading_ makes MaxItemCriteriaChange ignore those signals. The snapshot is taken before any
// widget changes.
void TClusterPhraseDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  opened_ = clusterPhraseCriteria();
  loading_ = true;
  MaxItemCriteria->clear();
  MaxItemCriteria->addItems(criterionEntries()());
  loading_ = false;
  showCriteria();
}

void TClusterPhraseDlg::reject() {
  // The snapshot is restored before showCriteria runs, so the widgets show the restored values
  // before the dialog closes.
  clusterPhraseCriteria() = opened_;
  showCriteria();
  QDialog::reject();
}

void TClusterPhraseDlg::showCriteria() {
  const SelectionCriteria& c = clusterPhraseCriteria();
  loading_ = true;
  ForceInclude->setChecked(c.ForceInclude != 0);
  (c.MinStatF ? MinStatF : MinStatR)->setChecked(true);
  MinStat->setValue(c.MinStat);
  ForceExclude->setChecked(c.ForceExclude);
  (c.MinStatF2 ? MinStatF2 : MinStatR2)->setChecked(true);
  MinStat2->setValue(c.MinStat2);
  ForceExclude2->setChecked(c.ForceExclude2);
  MaxPct->setValue(c.MaxPct);
  MaxItems->setChecked(c.MaxItems);
  NMaxItem->setValue(c.NMaxItem);
  // The stored index is applied only when the combo holds it. During construction the combo is
  // empty, so its index stays -1 and PredictingVar stays hidden.
  if (c.MaxItemCriteria < MaxItemCriteria->count())
    MaxItemCriteria->setCurrentIndex(c.MaxItemCriteria);
  loading_ = false;
  // The predicting variable is shown only for a fourth or later entry. The default list has just
  // three entries.
  PredictingVar->setVisible(MaxItemCriteria->currentIndex() > 2);
}

void TClusterPhraseDlg::takeCriteria() {
  if (loading_) return;
  SelectionCriteria& c = clusterPhraseCriteria();
  c.ForceInclude = ForceInclude->isChecked() ? 1 : 0;
  c.MinStatF = MinStatF->isChecked();
  c.MinStat = MinStat->value();
  c.ForceExclude = ForceExclude->isChecked();
  c.MinStatF2 = MinStatF2->isChecked();
  c.MinStat2 = MinStat2->value();
  c.ForceExclude2 = ForceExclude2->isChecked();
  c.MaxPct = MaxPct->value();
  c.MaxItems = MaxItems->isChecked();
  c.NMaxItem = NMaxItem->value();
  // An empty combo reports -1, and in that case the stored criterion is kept.
  if (MaxItemCriteria->currentIndex() >= 0) c.MaxItemCriteria = MaxItemCriteria->currentIndex();
}

void TClusterPhraseDlg::MaxItemCriteriaChange() {
  if (loading_) return;
  // Index above 2 means a criterion by variable. The list is refilled from
  // ChosenIndependentVariables each time, keeping the shown name when it is still there. For
  // example, with "Age" shown and the list {Sex, Age}, index 1 is selected. If "Age" is gone, the
  // first entry is selected instead.
  const bool byVariable = MaxItemCriteria->currentIndex() > 2;
  PredictingVar->setVisible(byVariable);
  if (byVariable) {
    const QString shown = PredictingVar->currentText();
    PredictingVar->clear();
    PredictingVar->addItems(programState().ChosenIndependentVariables);
    const int again = PredictingVar->findText(shown);
    PredictingVar->setCurrentIndex(again >= 0 ? again : 0);
  }
  AdjustMinFreq();
}

void TClusterPhraseDlg::AdjustMinFreq() {
  // The widgets are stored first, so the rule checks current values. The rule is skipped while
  // loading or hidden, which includes construction.
  takeCriteria();
  if (loading_ || !isVisible()) return;
  // When the rule returns true, the widgets are redrawn from the adjusted criteria and the user is
  // told.
  if (AdjustMinFreqRule(clusterPhraseCriteria())) {
    showCriteria();
    ShowMessageText(tr("Minimum frequency set to 10 or more!"));
  }
}

}  // namespace vx
