/*
 * Builds and runs the dialog that adds words or categories to the category tree, or picks a
 * location in change mode. ShowForm chooses the visible buttons for the mode. FormActivate then
 * rebuilds the picker from the model's tree, fills ToStr and reselects the stored location.
 * ResetButtons and textChanged keep visibility and enabling in step with the radio buttons and the
 * typed text. AddBtnClick sends words through the tree editor and categories through
 * AddCategories. takeLocation, used by OK, Close and word adds into a new category, first creates
 * the pending category, then stores the selection in ChangeToLocation().
 */
#include "dictionaries/ChangeToFrm.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QToolButton>
#include <QTreeWidget>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryPickersFrm.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/TreeEdits.h"
#include "services/Messages.h"

namespace vx {
namespace {

// QPointer turns null when the dialog is deleted, so ChangeToDlg() returns null rather than a
// dangling pointer.
QPointer<TChangeToDlg>& instance() {
  static QPointer<TChangeToDlg> dialog;
  return dialog;
}

QPushButton* changeToButton(QWidget* parent, QBoxLayout* row, const char* name,
                            const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  row->addWidget(b);
  return b;
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& caption) {
  auto* r = new QRadioButton(caption, parent);
  r->setObjectName(name);
  return r;
}

bool caseSensitive() { return currentModel().settings().CaseSensitive; }

// Tries the user's locale first, then the text with comma turned to point; unreadable text counts
// as 0.
double weightValue(const QString& text) {
  bool ok = false;
  double v = QLocale().toDouble(text.trimmed(), &ok);
  if (!ok) v = QString(text.trimmed()).replace(u',', u'.').toDouble(&ok);
  return ok ? v : 0;
}

}  // namespace

TChangeToDlg* ChangeToDlg() { return instance(); }
void SetChangeToDlg(TChangeToDlg* dialog) { instance() = dialog; }

TChangeToDlg::TChangeToDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ChangeToDlg");
  setWindowTitle(tr("Add Words / Categories"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);

  auto* modes = new QHBoxLayout;
  AddLbl = new QLabel(tr("Add:"), this);
  AddLbl->setObjectName("AddLbl");
  MainCategory = radio(this, "MainCategory", tr("&Main category"));
  SubCategories = radio(this, "SubCategories", tr("&Sub-category"));
  Words = radio(this, "Words", tr("&Words"));
  Words->setChecked(true);
  auto* modeGroup = new QButtonGroup(this);
  modes->addWidget(AddLbl);
  for (QRadioButton* r : {MainCategory, SubCategories, Words}) {
    modeGroup->addButton(r);
    modes->addWidget(r);
  }
  modes->addStretch();
  layout->addLayout(modes);

  WordPanel = new QLabel(tr("Words or phrases:"), this);
  WordPanel->setObjectName("WordPanel");
  layout->addWidget(WordPanel);
  FromStr = new QPlainTextEdit(this);
  FromStr->setObjectName("FromStr");
  FromStr->setContextMenuPolicy(Qt::NoContextMenu);
  // Key presses reach the edit itself but mouse presses reach its viewport, so both need the
  // filter.
  FromStr->installEventFilter(this);
  FromStr->viewport()->installEventFilter(this);
  layout->addWidget(FromStr, 1);
  FromTree = new QTreeWidget(this);
  FromTree->setObjectName("FromTree");
  FromTree->setHeaderLabels({tr("ITEMS"), tr("WEIGHT")});
  FromTree->hide();
  layout->addWidget(FromTree, 1);

  auto* location = new QHBoxLayout;
  LocationLbl = new QLabel(tr("Location:"), this);
  LocationLbl->setObjectName("LocationLbl");
  OpExistingCat = radio(this, "OpExistingCat", tr("Existing category"));
  OpNewCat = radio(this, "OpNewCat", tr("New category"));
  OpExistingCat->setChecked(true);
  auto* locationGroup = new QButtonGroup(this);
  locationGroup->addButton(OpExistingCat);
  locationGroup->addButton(OpNewCat);
  location->addWidget(LocationLbl);
  location->addWidget(OpExistingCat);
  location->addWidget(OpNewCat);
  location->addStretch();
  SearchCode = new QLineEdit(this);
  SearchCode->setObjectName("SearchCode");
  SearchCode->setPlaceholderText(tr("Search"));
  SearchBtn = new QToolButton(this);
  SearchBtn->setObjectName("SearchBtn");
  SearchBtn->setText(QStringLiteral("?"));
  SearchBtn->setToolTip(tr("Type in edit box to filter tree items"));
  location->addWidget(SearchCode);
  location->addWidget(SearchBtn);
  layout->addLayout(location);

  auto* under = new QHBoxLayout;
  isUnder = new QLabel(tr("Under:"), this);
  isUnder->setObjectName("isUnder");
  NewCatName = new QLineEdit(this);
  NewCatName->setObjectName("NewCatName");
  NewCatName->installEventFilter(this);
  under->addWidget(isUnder);
  under->addWidget(NewCatName, 1);
  layout->addLayout(under);

  ToStr = new QTreeWidget(this);
  ToStr->setObjectName("ToStr");
  StylePickerTree(ToStr);
  ToStr->setRootIsDecorated(false);
  layout->addWidget(ToStr, 2);

  WeightPanel = new QWidget(this);
  WeightPanel->setObjectName("WeightPanel");
  auto* weight = new QHBoxLayout(WeightPanel);
  weight->setContentsMargins(0, 0, 0, 0);
  weight->addWidget(new QLabel(tr("Weight:"), WeightPanel));
  ToWeight = new QLineEdit(QStringLiteral("1"), WeightPanel);
  ToWeight->setObjectName("ToWeight");
  SpinUp = new QToolButton(WeightPanel);
  SpinUp->setObjectName("SpinUp");
  SpinUp->setText(QStringLiteral("+"));
  SpinDown = new QToolButton(WeightPanel);
  SpinDown->setObjectName("SpinDown");
  SpinDown->setText(QStringLiteral("-"));
  weight->addWidget(ToWeight);
  weight->addWidget(SpinUp);
  weight->addWidget(SpinDown);
  weight->addStretch();
  layout->addWidget(WeightPanel);

  auto* buttons = new QHBoxLayout;
  WordBtn = changeToButton(this, buttons, "WordBtn", tr("Enter Words"));
  CatBtn = changeToButton(this, buttons, "CatBtn", tr("Enter Categories"));
  UndoBtn = changeToButton(this, buttons, "UndoBtn", tr("Undo"));
  HelpBtn = changeToButton(this, buttons, "HelpBtn", tr("Help"));
  buttons->addStretch();
  AddBtn = changeToButton(this, buttons, "AddBtn", tr("&Add"));
  AddClose = changeToButton(this, buttons, "AddClose", tr("&X"));
  OKBtn = changeToButton(this, buttons, "OKBtn", tr("OK"));
  CloseBtn = changeToButton(this, buttons, "CloseBtn", tr("&Close"));
  CancelBtn = changeToButton(this, buttons, "CancelBtn", tr("Cancel"));
  layout->addLayout(buttons);
  // The help text is not part of this program.
  HelpBtn->hide();
  UndoBtn->hide();
  AddClose->hide();

  connect(modeGroup, &QButtonGroup::buttonClicked, this, [this] { modeChanged(); });
  connect(locationGroup, &QButtonGroup::buttonClicked, this, [this] { ResetButtons(); });
  connect(FromStr, &QPlainTextEdit::textChanged, this, &TChangeToDlg::textChanged);
  connect(NewCatName, &QLineEdit::textChanged, this, [this] { ResetButtons(); });
  // The search filters the picker tree; the search text turns red only when a non-blank search
  // finds nothing.
  connect(SearchCode, &QLineEdit::textChanged, this, [this](const QString& text) {
    bool found = false;
    ApplyPickerFilter(ToStr, picker.filter(text, &found));
    QPalette p = SearchCode->palette();
    p.setColor(QPalette::Text, found || text.trimmed().isEmpty() ? Qt::black : Qt::red);
    SearchCode->setPalette(p);
  });
  connect(SpinUp, &QToolButton::clicked, this, [this] { spin(1); });
  connect(SpinDown, &QToolButton::clicked, this, [this] { spin(-1); });
  connect(AddBtn, &QPushButton::clicked, this, &TChangeToDlg::AddBtnClick);
  // Adds, then closes with reject whether or not anything was added.
  connect(AddClose, &QPushButton::clicked, this, [this] {
    AddBtnClick();
    reject();
  });
  // OK and Close both store the location first and keep the dialog open when a new category is
  // refused; only OK makes ShowForm return true.
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    if (takeLocation()) accept();
  });
  connect(CloseBtn, &QPushButton::clicked, this, [this] {
    if (takeLocation()) reject();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(WordBtn, &QPushButton::clicked, this, [this] {
    Words->setChecked(true);
    modeChanged();
  });
  connect(CatBtn, &QPushButton::clicked, this, [this] {
    SubCategories->setChecked(true);
    modeChanged();
  });
  connect(UndoBtn, &QPushButton::clicked, this, [this] {
    if (undoDrop) undoDrop();
  });
  connect(ToStr, &QTreeWidget::itemSelectionChanged, this, [this] { ResetButtons(); });
}

// Three layouts: add with OK (OK reads "Add", with Cancel), plain add (Add and Close), and change
// mode (OK and Cancel, no mode radios).
bool TChangeToDlg::ShowForm(bool addMode, bool withOk) {
  addMode_ = addMode;
  withOk_ = withOk;
  changeMode_ = !addMode;
  OKBtn->setText(tr("OK"));
  if (addMode && withOk) {
    OKBtn->setText(tr("Add"));
    OKBtn->show();
    CancelBtn->show();
    for (QWidget* w : {static_cast<QWidget*>(AddBtn), static_cast<QWidget*>(CloseBtn),
                       static_cast<QWidget*>(WordBtn), static_cast<QWidget*>(CatBtn)})
      w->hide();
  } else if (addMode) {
    CloseBtn->show();
    AddBtn->show();
    OKBtn->hide();
    CancelBtn->hide();
  } else {
    OKBtn->show();
    CancelBtn->show();
    AddBtn->hide();
    CloseBtn->hide();
  }
  for (QRadioButton* r : {MainCategory, SubCategories, Words}) r->setVisible(addMode);
  AddLbl->setText(addMode ? tr("Add:") : tr("Word:"));
  setWindowTitle(addMode ? tr("Add Words / Categories") : tr("Change word"));
  selectNode(0);
  FormActivate();
  return pickerDialogRunner()(*this) == QDialog::Accepted;
}

void TChangeToDlg::FormActivate() {
  // While the rebuild runs, radio, text and selection signals would call ResetButtons on
  // half-built state; it is blocked until the one explicit call at the end.
  activating_ = true;
  UndoBtn->hide();
  const bool words = Words->isChecked();
  WordPanel->setText(words ? tr("Words or phrases:") : tr("Categories:"));
  WordBtn->hide();
  CatBtn->hide();
  if (!changeMode_) setWindowTitle(words ? tr("Add Words/Phrases") : tr("Add Categories"));
  if (auto* main = parentWidget())
    if (auto* tree = main->findChild<QWidget*>(QStringLiteral("ListBox")))
      ToStr->setFont(tree->font());

  // The picker is rebuilt from the model on every activation, so node indices from an earlier
  // activation do not carry over.
  picker = CategoryPicker::fromTree(currentModel().tree);
  treeEditor().UpdateExistingWords();
  FillPickerTree(ToStr, picker, false);
  SearchCode->clear();
  // Main-category mode always selects the root (0); otherwise the stored location is looked up in
  // the new picker.
  selectNode(MainCategory->isChecked() ? 0 : picker.findLocation(ChangeToLocation()));
  LocationLbl->setText(words ? tr("Location:") : tr("Under:"));
  if (FromStr->isVisible() || !FromTree->isVisible())
    FromStr->setFocus();
  else
    FromTree->setFocus();
  // With words already typed and "New category" chosen, focus moves to the new category's name.
  if (OpNewCat->isChecked() && !FromStr->toPlainText().trimmed().isEmpty()) NewCatName->setFocus();
  FromTree->setHeaderLabels({tr("ITEMS"), tr("WEIGHT")});
  activating_ = false;
  ResetButtons();
  textChanged();
}

int TChangeToDlg::selectedNode() const {
  const int i = PickerIndexOf(ToStr->currentItem());
  // No current item, or an index outside the picker, falls back to 0, the root.
  return i < 0 || i >= picker.size() ? 0 : i;
}

void TChangeToDlg::selectNode(int index) {
  if (QTreeWidgetItem* item = PickerItemAt(ToStr, index)) {
    ToStr->setCurrentItem(item);
    ToStr->scrollToItem(item);
  }
}

void TChangeToDlg::ResetButtons() {
  if (activating_) return;
  QPalette p = ToStr->palette();
  const bool main = MainCategory->isChecked();
  const QPalette standard = palette();
  // In main-category mode the selection is ignored (AddBtnClick uses parent 0), so the tree's text
  // and highlight are greyed.
  p.setColor(QPalette::Text, main ? QColor(0xC0, 0xC0, 0xC0) : standard.color(QPalette::Text));
  p.setColor(QPalette::Active, QPalette::Highlight,
             main ? QColor(0xC0, 0xC0, 0xC0) : QColor(0x72, 0x97, 0xD6));
  ToStr->setPalette(p);
  const bool words = Words->isChecked();
  WeightPanel->setVisible(words);
  OpExistingCat->setVisible(words);
  OpNewCat->setVisible(words);
  // The new-category name only applies to words.
  const bool newCat = words && OpNewCat->isChecked();
  isUnder->setVisible(newCat);
  NewCatName->setVisible(newCat);
  // Add needs non-blank text and, for a new category, a non-blank name.
  AddBtn->setEnabled(!FromStr->toPlainText().trimmed().isEmpty() &&
                     (!newCat || !NewCatName->text().trimmed().isEmpty()));
}

void TChangeToDlg::modeChanged() {
  if (MainCategory->isChecked()) selectNode(0);
  FormActivate();
}

void TChangeToDlg::textChanged() {
  // In add-with-OK mode, OK and Cancel appear only once something is typed; Close shows otherwise.
  if (withOk_ && addMode_) {
    const bool some = !FromStr->toPlainText().trimmed().isEmpty();
    OKBtn->setVisible(some);
    CancelBtn->setVisible(some);
    CloseBtn->setVisible(!some);
  }
  ResetButtons();
}

void TChangeToDlg::spin(int step) {
  // Steps by one and never goes below 0: "0.5" minus one gives 0.
  double v = weightValue(ToWeight->text()) + step;
  if (v < 0) v = 0;
  ToWeight->setText(QLocale().toString(v));
}

void TChangeToDlg::CleanPastedText() {
  if (!Words->isChecked()) return;
  const QString clean = CleanPastedWords(FromStr->toPlainText(),
                                         currentModel().BuildValidCharSets(), caseSensitive());
  // The text is replaced only when cleaning changed it, since setPlainText also clears the edit's
  // undo history.
  if (clean != FromStr->toPlainText()) FromStr->setPlainText(clean);
}

void TChangeToDlg::AddBtnClick() {
  TCategorizationModel& model = currentModel();
  const QString text = FromStr->toPlainText();
  if (text.trimmed().isEmpty()) {
    ShowMessageText(tr("No items to add"));
    return;
  }
  if (Words->isChecked()) {
    // For a new category it is created first; a refused name stops the add.
    if (OpNewCat->isChecked() && !takeLocation()) return;
    // Stored so the next activation reselects this category.
    ChangeToLocation() = picker.location(selectedNode());
    TreeEditor& editor = treeEditor();
    editor.ToWeight =
        ToWeight->text().trimmed().isEmpty() ? QStringLiteral("1") : ToWeight->text().trimmed();
    editor.AddAllInclusionWOrds(text, ChangeToLocation(), {});
    model.NotifyDictionaryChanged();
    // Afterwards the box holds only the editor's AlreadyExistingWordsText, trimmed.
    FromStr->setPlainText(editor.AlreadyExistingWordsText.trimmed());
    return;
  }
  // New categories go under the root in main-category mode, else under the selected node.
  const int parent = MainCategory->isChecked() ? 0 : selectedNode();
  const AddCategoriesResult r = AddCategories(picker, parent, text, model, treeEditor());
  FillPickerTree(ToStr, picker, false);
  // The last added category is selected; when none was added, the parent stays selected.
  selectNode(r.lastAdded >= 0 ? r.lastAdded : parent);
  FromStr->clear();
}

bool TChangeToDlg::takeLocation() {
  // Only word mode with "New category" creates anything: NewCatName's text goes in under the
  // selected node.
  if (Words->isChecked() && OpNewCat->isChecked()) {
    const AddCategoriesResult r =
        AddCategories(picker, selectedNode(), NewCatName->text(), currentModel(), treeEditor());
    FillPickerTree(ToStr, picker, false);
    // The last added category is selected even when the result is not ok, so whatever was created
    // shows.
    if (r.lastAdded >= 0) selectNode(r.lastAdded);
    if (!r.ok) {
      NewCatName->setFocus();
      return false;
    }
    NewCatName->clear();
  }
  // After a successful new category, the selection and so the stored location is that category.
  ChangeToLocation() = picker.location(selectedNode());
  return true;
}

// Runs on every accept and reject. It resets the word box, the location choice and the name, so
// the next showing starts from the word box and "Existing category".
void TChangeToDlg::done(int result) {
  FromTree->hide();
  FromStr->show();
  OpExistingCat->setChecked(true);
  NewCatName->clear();
  QDialog::done(result);
  // After the base close, the drop panel reloads its lists when they are marked not loaded and a
  // reload callback is set.
  if (!modelFileState().DropPanelLoaded && reloadDropPanel) reloadDropPanel();
}

bool TChangeToDlg::eventFilter(QObject* watched, QEvent* event) {
  // A right click in the word box cleans its text instead of doing anything else.
  if (watched == FromStr->viewport() && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    CleanPastedText();
    return true;
  }
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const QString t = key->text();
  if (watched == FromStr) {
    // Paste goes through the edit and is cleaned at once.
    if (key->matches(QKeySequence::Paste)) {
      FromStr->paste();
      CleanPastedText();
      return true;
    }
    // Ctrl+C switches to sub-category mode and Ctrl+W to word mode; other Ctrl keys are not
    // filtered and go to the edit.
    if (key->modifiers() & Qt::ControlModifier) {
      if (key->key() == Qt::Key_C || key->key() == Qt::Key_W) {
        (key->key() == Qt::Key_C ? SubCategories : Words)->setChecked(true);
        modeChanged();
        return true;
      }
      return false;
    }
    // Parentheses are never typed into the word box.
    if (t == u"(" || t == u")") return true;
    // A typed space goes in as an underscore.
    if (t == u" ") {
      FromStr->insertPlainText(QStringLiteral("_"));
      return true;
    }
    // When the model is not case-sensitive, a typed lower-case letter goes in upper case ("a"
    // becomes "A"), except on a line starting with '^'.
    if (t.size() == 1 && t[0].isLetter() && !caseSensitive() &&
        !FromStr->textCursor().block().text().startsWith(u'^') && t != t.toUpper()) {
      FromStr->insertPlainText(t.toUpper());
      return true;
    }
  } else if (watched == NewCatName) {
    // Alt+V copies the word box's first line, trimmed, into the name and puts the cursor at its
    // end.
    if (key->modifiers() & Qt::AltModifier && key->key() == Qt::Key_V) {
      NewCatName->setText(FromStr->toPlainText().section(u'\n', 0, 0).trimmed());
      NewCatName->end(false);
      return true;
    }
    if (t == u"(" || t == u")") return true;
    // The same upper-casing as in the word box, with no '^' exception.
    if (t.size() == 1 && t[0].isLetter() && !caseSensitive() && t != t.toUpper()) {
      NewCatName->insert(t.toUpper());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vx
