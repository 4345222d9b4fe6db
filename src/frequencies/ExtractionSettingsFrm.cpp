/*
 * Builds the extraction settings dialog as four stacked pages whose controls mirror the fields of
 * the program-wide extractionSettings() object. loadControls copies the settings into the controls
 * under the loading_ flag. wire connects each control so that user edits are written straight
 * back. RefreshButtons applies the enable and visibility rules the settings object exposes. Every
 * show reloads the controls, and the most recently constructed dialog, reachable through
 * instance(), is the one ShowExtractionSettings opens modally on a chosen page.
 */
#include "frequencies/ExtractionSettingsFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "frequencies/ExtractionSettings.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

// Holds the most recently constructed dialog. The destructor clears it only while it still points
// at that dialog, so destroying an older dialog leaves a newer one registered.
TExtractionSettingsDlg*& current() {
  static TExtractionSettingsDlg* dlg = nullptr;
  return dlg;
}

template <class T>
T* extractionSettingsNamed(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Items are added in the given order, so each item's index is the value stored in the matching
// integer setting.
QComboBox* combo(const char* name, const QStringList& items) {
  auto* box = extractionSettingsNamed(new QComboBox, name);
  box->addItems(items);
  return box;
}

// The range bounds both typing and the arrows. The step sets the arrow increment, for example 1000
// for the phrase limit.
QSpinBox* extractionSettingsSpin(const char* name, int low, int high, int step = 1) {
  auto* box = extractionSettingsNamed(new QSpinBox, name);
  box->setRange(low, high);
  box->setSingleStep(step);
  return box;
}

}  // namespace

// Null until a dialog is constructed, and again after that dialog is destroyed.
TExtractionSettingsDlg* TExtractionSettingsDlg::instance() { return current(); }

// Empty until set elsewhere. While it is empty, the batch replacements button stays hidden and its
// click does nothing.
std::function<void()>& batchReplacementsHook() {
  static std::function<void()> hook;
  return hook;
}

// Empty until set elsewhere. While it is empty, a click on the dictionary labels only redraws the
// shown names.
std::function<void()>& chooseSpellingDictionaryHook() {
  static std::function<void()> hook;
  return hook;
}

TExtractionSettingsDlg::TExtractionSettingsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ExtractionSettings"));
  setWindowTitle(tr("Extraction Settings"));
  // Replaces any earlier registration, so the newest dialog is the one ShowExtractionSettings
  // opens.
  current() = this;
  auto* layout = new QVBoxLayout(this);
  // Pages are added in the order Topics, Phrases, Named Entities, Misspellings, which gives them
  // stack indexes 0 to 3.
  Notebook = extractionSettingsNamed(new QStackedWidget, "Notebook");
  layout->addWidget(Notebook, 1);

  // Page "Topics".
  auto* topics = extractionSettingsNamed(new QWidget, "PageTopics");
  auto* topicsLayout = new QVBoxLayout(topics);
  auto* analysis = new QGroupBox(tr("Analysis"));
  auto* a = new QFormLayout(analysis);
  isNNMF = extractionSettingsNamed(new QRadioButton(tr("NMF")), "isNNMF");
  isFA = extractionSettingsNamed(new QRadioButton(tr("Factor Analysis ")), "isFA");
  auto* method = new QHBoxLayout;
  method->addWidget(isNNMF);
  method->addWidget(isFA);
  a->addRow(tr("Method:"), method);
  // Index 3, "Window of words", is the only segmentation for which RefreshButtons shows NbWords
  // and its label.
  SegmentBy = combo("SegmentBy", {tr("by Document"), tr("by Paragraph"), tr("by Sentence"),
                                  tr("Window of words")});
  NbWords = extractionSettingsSpin("NbWords", 1, 200);
  NbWordsLbl = extractionSettingsNamed(new QLabel(tr("words")), "NbWordsLbl");
  auto* segment = new QHBoxLayout;
  segment->addWidget(SegmentBy);
  segment->addWidget(NbWords);
  segment->addWidget(NbWordsLbl);
  a->addRow(tr("Segmentation:"), segment);
  MinWeightSpin = extractionSettingsNamed(new QDoubleSpinBox, "MinWeightSpin");
  MinWeightSpin->setRange(0.001, 0.7);
  MinWeightSpin->setSingleStep(0.01);
  MinWeightSpin->setDecimals(2);
  a->addRow(tr("Loading:"), MinWeightSpin);
  SeedLbl = extractionSettingsNamed(new QLabel(tr("Seed:")), "SeedLbl");
  Panel1 = extractionSettingsNamed(new QWidget, "Panel1");
  auto* seed = new QHBoxLayout(Panel1);
  seed->setContentsMargins(0, 0, 0, 0);
  isRandomSeed = extractionSettingsNamed(new QRadioButton(tr("Random")), "isRandomSeed");
  isFixedSeed = extractionSettingsNamed(new QRadioButton(tr("Fixed:")), "isFixedSeed");
  SeedValue = extractionSettingsNamed(new QLineEdit, "SeedValue");
  // Typing is limited to integer text, though intermediate text such as an empty box still reaches
  // SeedValue through textEdited.
  SeedValue->setValidator(new QIntValidator(SeedValue));
  GenerateSeedBtn = extractionSettingsNamed(new QToolButton, "GenerateSeedBtn");
  GenerateSeedBtn->setText(QStringLiteral("..."));
  GenerateSeedBtn->setToolTip(tr("Generate a random number to be used as a random seed"));
  seed->addWidget(isRandomSeed);
  seed->addWidget(isFixedSeed);
  seed->addWidget(SeedValue);
  seed->addWidget(GenerateSeedBtn);
  a->addRow(SeedLbl, Panel1);
  topicsLayout->addWidget(analysis);

  auto* output = new QGroupBox(tr("Output"));
  auto* o = new QFormLayout(output);
  // Index 0 hides the n spin box and its label; indexes 1 and 2 show them through
  // minTopicWordsVisible.
  nbTopicWords = combo("nbTopicWords", {tr("Words meeting loading criterion"),
                                        tr("A least n words"), tr("Exactly n words")});
  Label17 = extractionSettingsNamed(new QLabel(tr("n = ")), "Label17");
  MinTopicWords = extractionSettingsSpin("MinTopicWords", 2, 24);
  auto* show = new QHBoxLayout;
  show->addWidget(nbTopicWords);
  show->addWidget(Label17);
  show->addWidget(MinTopicWords);
  o->addRow(tr("Show:"), show);
  auto* sortPanel = extractionSettingsNamed(new QWidget, "SortPanel");
  auto* sort = new QHBoxLayout(sortPanel);
  sort->setContentsMargins(0, 0, 0, 0);
  isExtractionOrder =
      extractionSettingsNamed(new QRadioButton(tr("Extraction order")), "isExtractionOrder");
  isCoherenceOrder = extractionSettingsNamed(new QRadioButton(tr("Coherence")), "isCoherenceOrder");
  sort->addWidget(isExtractionOrder);
  sort->addWidget(isCoherenceOrder);
  o->addRow(tr("Sort topics by:"), sortPanel);
  ShowRelated =
      extractionSettingsNamed(new QCheckBox(tr("Show top 3 related topics")), "ShowRelated");
  isTopicEnrichment =
      extractionSettingsNamed(new QCheckBox(tr("Topic Enrichment")), "isTopicEnrichment");
  Exhaustive =
      extractionSettingsNamed(new QCheckBox(tr("Exhaustive search (more phrases)")), "Exhaustive");
  o->addRow(ShowRelated);
  o->addRow(isTopicEnrichment);
  o->addRow(Exhaustive);
  TopicConfidenceLevel =
      combo("TopicConfidenceLevel", {tr("Low"), tr("Moderate"), tr("High"), tr("Highest")});
  o->addRow(tr("Default confidence level:"), TopicConfidenceLevel);
  isTopicMisspellings =
      extractionSettingsNamed(new QCheckBox(tr("Check for misspelling")), "isTopicMisspellings");
  isTopicWeights = extractionSettingsNamed(
      new QCheckBox(tr("Use topic weights (when saving or analyzing topics)")), "isTopicWeights");
  o->addRow(isTopicMisspellings);
  o->addRow(isTopicWeights);
  CoherenceMetrix = combo("CoherenceMetrix", {tr("Yule's Q"), tr("NPMI"), tr("Pearson's R")});
  o->addRow(tr("Topic coherence measure:"), CoherenceMetrix);
  topicsLayout->addWidget(output);
  Notebook->addWidget(topics);

  // Page "Phrases".
  auto* phrases = extractionSettingsNamed(new QWidget, "PagePhrases");
  auto* p = new QFormLayout(phrases);
  MinWords = extractionSettingsSpin("MinWords", 2, 19);
  MaxWords = extractionSettingsSpin("MaxWords", 2, 20);
  p->addRow(tr("Min words:"), MinWords);
  p->addRow(tr("Max words:"), MaxWords);
  NbMaxPhrases = extractionSettingsSpin("NbMaxPhrases", 10, 200000, 1000);
  p->addRow(tr("Maximum number of phrases:"), NbMaxPhrases);
  RemoveEndWithStop = extractionSettingsNamed(
      new QCheckBox(tr("Remove phrases ending with excluded words")), "RemoveEndWithStop");
  // Hidden, but its checked state is still loaded and written back like the other boxes.
  RemoveEndWithStop->setVisible(false);
  RemoveInCat2 = extractionSettingsNamed(
      new QCheckBox(tr("Remove phrases in categorization dictionary")), "RemoveInCat2");
  isOverlap = extractionSettingsNamed(new QCheckBox(tr("Display partial overlaps ")), "isOverlap");
  isPartialContext = extractionSettingsNamed(new QRadioButton(tr("Partial")), "isPartialContext");
  isFullContext = extractionSettingsNamed(new QRadioButton(tr("Full ")), "isFullContext");
  for (QRadioButton* r : {isPartialContext, isFullContext}) {
    r->setVisible(false);
    r->setEnabled(false);
  }
  isRemoveSuggestions = extractionSettingsNamed(
      new QCheckBox(tr("Remove suggestions in categorization dictionary")), "isRemoveSuggestions");
  isHighlightSuggestions = extractionSettingsNamed(
      new QCheckBox(tr("Highlight suggestions in categorization dictionary")),
      "isHighlightSuggestions");
  RemovedPhrasesBtn =
      extractionSettingsNamed(new QPushButton(tr("Removed phrases")), "RemovedPhrasesBtn");
  p->addRow(RemoveEndWithStop);
  p->addRow(RemoveInCat2);
  p->addRow(isOverlap);
  p->addRow(tr("Suggestions of phrases"), isRemoveSuggestions);
  p->addRow(QString(), isHighlightSuggestions);
  p->addRow(RemovedPhrasesBtn);
  Notebook->addWidget(phrases);

  // Page "Named Entities".
  auto* entities = extractionSettingsNamed(new QWidget, "PageNamedEntity");
  auto* e = new QFormLayout(entities);
  NEMinFreq = extractionSettingsSpin("NEMinFreq", 1, 9999);
  e->addRow(tr("Min total frequency:"), NEMinFreq);
  RemoveInCat = extractionSettingsNamed(
      new QCheckBox(tr("Remove items in categorization dictionary")), "RemoveInCat");
  isRemoveCommon =
      extractionSettingsNamed(new QCheckBox(tr("Remove known common words")), "isRemoveCommon");
  e->addRow(RemoveInCat);
  e->addRow(isRemoveCommon);
  Notebook->addWidget(entities);

  // Page "Misspellings".
  auto* misspellings = extractionSettingsNamed(new QWidget, "PageMisspellings");
  auto* m = new QFormLayout(misspellings);
  Label3 = extractionSettingsNamed(new QLabel, "Label3");
  auto* dictionaryLabel = extractionSettingsNamed(new QLabel(tr("&Dictionary:")), "Label4");
  m->addRow(dictionaryLabel, Label3);
  // Both labels get this dialog's event filter, so a click on either one runs Label3Click.
  for (QLabel* label : {Label3, dictionaryLabel}) {
    label->installEventFilter(this);
    label->setCursor(Qt::PointingHandCursor);
  }
  // Only three items here, so the default ConfidenceLevel of 2 selects "Highest", while the
  // four-item topic list needs 3 for the same entry.
  ConfidenceLevel = combo("ConfidenceLevel", {tr("Moderate"), tr("High"), tr("Highest")});
  m->addRow(tr("Confidence of suggestions:"), ConfidenceLevel);
  MinFreq = extractionSettingsSpin("MinFreq", 1, 100000);
  m->addRow(tr("Min frequency for uncategorized words:"), MinFreq);
  NoCatwords = extractionSettingsNamed(
      new QCheckBox(tr("Remove words already in the categorization dictionary")), "NoCatwords");
  UnknowninCat = extractionSettingsNamed(
      new QCheckBox(tr("Find match for words in the categorization dictionary")), "UnknowninCat");
  WordsInPhrases = extractionSettingsNamed(
      new QCheckBox(tr("Identify misspellings of words in categorized phrases")), "WordsInPhrases");
  m->addRow(NoCatwords);
  m->addRow(UnknowninCat);
  m->addRow(WordsInPhrases);
  // The spelling-dictionary chooser and the automatic replacements window are not
  // part of the program yet.
  Button1 = extractionSettingsNamed(new QPushButton(tr("Batch Replacements Settings")), "Button1");
  // Starts hidden; FormActivate shows it only while batchReplacementsHook is set.
  Button1->setVisible(false);
  m->addRow(Button1);
  Notebook->addWidget(misspellings);

  OkBtn = extractionSettingsNamed(new QPushButton(tr("Close")), "OkBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkBtn);
  layout->addLayout(buttons);
  // Every edit is already stored, so Close only ends the dialog, and exec then returns Accepted.
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button1, &QPushButton::clicked, this, [] {
    if (batchReplacementsHook()) batchReplacementsHook()();
  });

  // Controls are filled before wire connects them, so the initial values write nothing back.
  // RefreshButtons then applies the rules and fills an empty seed.
  loadControls();
  wire();
  RefreshButtons();
}

TExtractionSettingsDlg::~TExtractionSettingsDlg() {
  if (current() == this) current() = nullptr;
}

void TExtractionSettingsDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Reloads on every show, so values changed through the settings object since the last show
  // appear.
  FormActivate();
}

void TExtractionSettingsDlg::loadControls() {
  // Each setter below emits its control's change signal. The flag makes the wired handlers skip
  // the write-back, so a half-loaded dialog cannot overwrite a setting with a value not yet
  // loaded.
  loading_ = true;
  const TExtractionSettings& s = extractionSettings();
  isNNMF->setChecked(s.isNNMF);
  isFA->setChecked(!s.isNNMF);
  SegmentBy->setCurrentIndex(s.SegmentBy);
  NbWords->setValue(s.NbWords);
  MinWeightSpin->setValue(s.MinWeightSpin);
  isRandomSeed->setChecked(s.isRandomSeed);
  isFixedSeed->setChecked(!s.isRandomSeed);
  SeedValue->setText(s.SeedValue);
  nbTopicWords->setCurrentIndex(s.nbTopicWords);
  MinTopicWords->setValue(s.MinTopicWords);
  isCoherenceOrder->setChecked(s.isCoherenceOrder);
  isExtractionOrder->setChecked(!s.isCoherenceOrder);
  ShowRelated->setChecked(s.ShowRelated);
  isTopicEnrichment->setChecked(s.isTopicEnrichment);
  Exhaustive->setChecked(s.Exhaustive);
  TopicConfidenceLevel->setCurrentIndex(s.TopicConfidenceLevel);
  isTopicMisspellings->setChecked(s.isTopicMisspellings);
  isTopicWeights->setChecked(s.isTopicWeights);
  CoherenceMetrix->setCurrentIndex(s.CoherenceMetrix);
  // The length-bound connections in wire run even while loading_ is set, so each value set here
  // also narrows the other spin box's range.
  MaxWords->setValue(s.MaxWords);
  MinWords->setValue(s.MinWords);
  NbMaxPhrases->setValue(s.NbMaxPhrases);
  RemoveEndWithStop->setChecked(s.RemoveEndWithStop);
  RemoveInCat2->setChecked(s.RemoveInCat2);
  isOverlap->setChecked(s.isOverlap);
  isPartialContext->setChecked(s.isPartialContext);
  isFullContext->setChecked(!s.isPartialContext);
  isRemoveSuggestions->setChecked(s.isRemoveSuggestions);
  isHighlightSuggestions->setChecked(s.isHighlightSuggestions);
  NEMinFreq->setValue(s.NEMinFreq);
  RemoveInCat->setChecked(s.RemoveInCat);
  isRemoveCommon->setChecked(s.isRemoveCommon);
  ConfidenceLevel->setCurrentIndex(s.ConfidenceLevel);
  MinFreq->setValue(s.MinFreq);
  NoCatwords->setChecked(s.NoCatwords);
  UnknowninCat->setChecked(s.UnknowninCat);
  WordsInPhrases->setChecked(s.WordsInPhrases);
  loading_ = false;
}

void TExtractionSettingsDlg::wire() {
  TExtractionSettings& s = extractionSettings();
  // Binds a toggle to a bool member through a member pointer. Only one button of each radio pair
  // is bound: checking its partner unchecks it, and that toggle stores false.
  auto check = [this](QAbstractButton* box, bool TExtractionSettings::*field) {
    connect(box, &QAbstractButton::toggled, this, [this, field](bool on) {
      if (loading_) return;
      extractionSettings().*field = on;
      RefreshButtons();
    });
  };
  // Stores the combo's index and refreshes, because SegmentBy and nbTopicWords drive visibility.
  auto index = [this](QComboBox* box, int TExtractionSettings::*field) {
    connect(box, &QComboBox::currentIndexChanged, this, [this, field](int i) {
      if (loading_) return;
      extractionSettings().*field = i;
      RefreshButtons();
    });
  };
  // Stores the value without a refresh, since none of the rules in RefreshButtons reads these
  // fields.
  auto value = [this](QSpinBox* box, int TExtractionSettings::*field) {
    connect(box, &QSpinBox::valueChanged, this, [this, field](int v) {
      if (!loading_) extractionSettings().*field = v;
    });
  };
  check(isNNMF, &TExtractionSettings::isNNMF);
  check(isRandomSeed, &TExtractionSettings::isRandomSeed);
  check(isCoherenceOrder, &TExtractionSettings::isCoherenceOrder);
  check(ShowRelated, &TExtractionSettings::ShowRelated);
  check(isTopicEnrichment, &TExtractionSettings::isTopicEnrichment);
  check(Exhaustive, &TExtractionSettings::Exhaustive);
  check(isTopicMisspellings, &TExtractionSettings::isTopicMisspellings);
  check(isTopicWeights, &TExtractionSettings::isTopicWeights);
  check(RemoveEndWithStop, &TExtractionSettings::RemoveEndWithStop);
  check(RemoveInCat2, &TExtractionSettings::RemoveInCat2);
  check(isOverlap, &TExtractionSettings::isOverlap);
  check(isPartialContext, &TExtractionSettings::isPartialContext);
  check(isRemoveSuggestions, &TExtractionSettings::isRemoveSuggestions);
  check(isHighlightSuggestions, &TExtractionSettings::isHighlightSuggestions);
  check(RemoveInCat, &TExtractionSettings::RemoveInCat);
  check(isRemoveCommon, &TExtractionSettings::isRemoveCommon);
  check(NoCatwords, &TExtractionSettings::NoCatwords);
  check(UnknowninCat, &TExtractionSettings::UnknowninCat);
  check(WordsInPhrases, &TExtractionSettings::WordsInPhrases);
  index(SegmentBy, &TExtractionSettings::SegmentBy);
  index(nbTopicWords, &TExtractionSettings::nbTopicWords);
  index(TopicConfidenceLevel, &TExtractionSettings::TopicConfidenceLevel);
  index(CoherenceMetrix, &TExtractionSettings::CoherenceMetrix);
  index(ConfidenceLevel, &TExtractionSettings::ConfidenceLevel);
  value(NbWords, &TExtractionSettings::NbWords);
  value(MinTopicWords, &TExtractionSettings::MinTopicWords);
  // Goes through NEMinFreqChange, so namedEntities() also receives the new minimum through
  // KeepMinFrequency.
  connect(NEMinFreq, &QSpinBox::valueChanged, this, [this](int v) {
    if (!loading_) extractionSettings().NEMinFreqChange(v);
  });
  value(MinFreq, &TExtractionSettings::MinFreq);
  connect(MinWeightSpin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (!loading_) extractionSettings().MinWeightSpin = v;
    // Refreshes even while loading, so the red style always matches the value the spin box shows.
    RefreshButtons();
  });
  // textEdited fires only on user typing, not on setText, so the programmatic updates here and in
  // RefreshButtons do not loop back. Clearing the box leaves SeedValue empty until the next
  // RefreshButtons generates a value.
  connect(SeedValue, &QLineEdit::textEdited, this,
          [](const QString& text) { extractionSettings().SeedValue = text; });
  connect(GenerateSeedBtn, &QToolButton::clicked, this, [this] {
    // Advances the shared generator, so each click yields a new value.
    extractionSettings().GenerateSeedBtnClick();
    SeedValue->setText(extractionSettings().SeedValue);
  });
  // Each bound follows the other; the phrase window prunes its grid through the hook.
  connect(MinWords, &QSpinBox::valueChanged, this, [this](int v) {
    // Runs before MinWordsChange and outside the loading_ check. Raising the minimum past MaxWords
    // raises that spin box's value and fires its handler first. With bounds 2..5 and a new minimum
    // of 7, MaxWordsChange(7) reports (2, 7), then MinWordsChange(7) reports (7, 7), so
    // lengthsChanged runs twice.
    MaxWords->setMinimum(v);
    if (!loading_) extractionSettings().MinWordsChange(v);
  });
  connect(MaxWords, &QSpinBox::valueChanged, this, [this](int v) {
    // MinWords' upper bound follows the new maximum but stays at most 19, its own limit.
    MinWords->setMaximum(std::min(19, v));
    if (!loading_) extractionSettings().MaxWordsChange(v);
  });
  connect(NbMaxPhrases, &QSpinBox::valueChanged, this, [this](int v) {
    // NbMaxPhrasesChange also fires lengthsChanged with the unchanged length bounds.
    if (!loading_) extractionSettings().NbMaxPhrasesChange(v);
  });
  connect(RemovedPhrasesBtn, &QPushButton::clicked, this, [this] {
    // Refreshes only when the edit was accepted, which updates the hidden-phrase count in the
    // button's caption.
    if (extractionSettings().RemovedPhrasesBtnClick()) RefreshButtons();
  });
  (void)s;
}

void TExtractionSettingsDlg::FormActivate() {
  loadControls();
  Button1->setVisible(bool(batchReplacementsHook()));
  // RemoveInCat is usable only while categorization is active in textSettings(); this is checked
  // at each show.
  RemoveInCat->setEnabled(textSettings().CategorizationActive);
  RefreshButtons();
  ShowDictName();
}

void TExtractionSettingsDlg::RefreshButtons() {
  // Every rule reads the settings object, not the controls, so it holds however the settings were
  // changed.
  TExtractionSettings& s = extractionSettings();
  isTopicMisspellings->setEnabled(s.topicMisspellingsEnabled());
  Label17->setVisible(s.minTopicWordsVisible());
  MinTopicWords->setVisible(s.minTopicWordsVisible());
  for (QWidget* w : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(SeedLbl)})
    w->setVisible(s.seedPanelVisible());
  SeedValue->setEnabled(s.seedValueEnabled());
  GenerateSeedBtn->setVisible(s.seedValueEnabled());
  // Fills an empty SeedValue with a generated number. The box is then synced, with setText called
  // only when its text differs.
  s.RefreshButtons();
  if (SeedValue->text() != s.SeedValue) SeedValue->setText(s.SeedValue);
  Panel1->setEnabled(s.isNNMF);
  NbWords->setVisible(s.nbWordsVisible());
  NbWordsLbl->setVisible(s.nbWordsVisible());
  isHighlightSuggestions->setEnabled(s.highlightSuggestionsEnabled());
  RemovedPhrasesBtn->setText(s.removedPhrasesCaption());
  // Values below 0.2 show red, for example 0.15. The 1e-9 tolerance in minWeightLow keeps 0.2
  // itself unstyled.
  MinWeightSpin->setStyleSheet(s.minWeightLow() ? QStringLiteral("color: rgb(255, 0, 0);")
                                                : QString());
}

void TExtractionSettingsDlg::Label3Click() {
  // With no hook set, this only redraws the names.
  if (chooseSpellingDictionaryHook()) chooseSpellingDictionaryHook()();
  ShowDictName();
}

bool TExtractionSettingsDlg::eventFilter(QObject* watched, QEvent* event) {
  // Only a mouse release counts, on Label3 or on the widget named "Label4". Returning true
  // consumes the event, and renaming that label stops its clicks from working.
  if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType() &&
      (watched == Label3 || watched->objectName() == QLatin1String("Label4"))) {
    Label3Click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TExtractionSettingsDlg::ShowDictName() {
  QString text;
  // Each name gets a leading space and a trailing ", ". The last two characters are then chopped,
  // and ".adm" is removed anywhere in the text, case-insensitively: {"a.adm", "b.ADM"} gives " a,
  // b". An empty list leaves the label empty.
  for (const QString& name : textSettings().DictionaryList)
    text += QLatin1Char(' ') + name + QStringLiteral(", ");
  if (!text.isEmpty()) text.chop(2);
  text.remove(QStringLiteral(".adm"), Qt::CaseInsensitive);
  Label3->setText(text);
}

int ShowExtractionSettings(ExtractionPage page) {
  TExtractionSettingsDlg* dlg = TExtractionSettingsDlg::instance();
  // With no dialog constructed, returns Rejected and shows nothing.
  if (!dlg) return QDialog::Rejected;
  // The page value is used directly as the stack index, 0 for Topics through 3 for Misspellings.
  // exec is modal and returns Accepted when Close is pressed.
  dlg->Notebook->setCurrentIndex(page);
  return dlg->exec();
}

}  // namespace vx
