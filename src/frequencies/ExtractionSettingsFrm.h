#pragma once
// "Extraction Settings": the settings window of the topic, phrase, named-entity
// and misspelling analyses. Its controls show extractionSettings() and write
// every change back at once; "Close" is its only button.
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace vx {

enum ExtractionPage { PageTopics = 0, PagePhrases = 1, PageNamedEntity = 2, PageMisspellings = 3 };

class TExtractionSettingsDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TExtractionSettingsDlg(QWidget* parent = nullptr);
  ~TExtractionSettingsDlg() override;

  // The one window, while it exists.
  static TExtractionSettingsDlg* instance();
  void FormActivate();
  void RefreshButtons();
  void ShowDictName();
  // A click on the dictionary names: the spelling-dictionary chooser, then the names again.
  void Label3Click();

  QStackedWidget* Notebook = nullptr;
  QRadioButton *isNNMF = nullptr, *isFA = nullptr;
  QComboBox* SegmentBy = nullptr;
  QSpinBox* NbWords = nullptr;
  QLabel* NbWordsLbl = nullptr;
  QDoubleSpinBox* MinWeightSpin = nullptr;
  QWidget* Panel1 = nullptr;
  QLabel* SeedLbl = nullptr;
  QRadioButton *isRandomSeed = nullptr, *isFixedSeed = nullptr;
  QLineEdit* SeedValue = nullptr;
  QToolButton* GenerateSeedBtn = nullptr;
  QComboBox* nbTopicWords = nullptr;
  QLabel* Label17 = nullptr;
  QSpinBox* MinTopicWords = nullptr;
  QRadioButton *isExtractionOrder = nullptr, *isCoherenceOrder = nullptr;
  QCheckBox *ShowRelated = nullptr, *isTopicEnrichment = nullptr, *Exhaustive = nullptr;
  QComboBox* TopicConfidenceLevel = nullptr;
  QCheckBox *isTopicMisspellings = nullptr, *isTopicWeights = nullptr;
  QComboBox* CoherenceMetrix = nullptr;
  QSpinBox *MinWords = nullptr, *MaxWords = nullptr, *NbMaxPhrases = nullptr;
  QCheckBox *RemoveEndWithStop = nullptr, *RemoveInCat2 = nullptr, *isOverlap = nullptr;
  QRadioButton *isPartialContext = nullptr, *isFullContext = nullptr;
  QCheckBox *isRemoveSuggestions = nullptr, *isHighlightSuggestions = nullptr;
  QPushButton* RemovedPhrasesBtn = nullptr;
  QSpinBox* NEMinFreq = nullptr;
  QCheckBox *RemoveInCat = nullptr, *isRemoveCommon = nullptr;
  QLabel* Label3 = nullptr;
  QComboBox* ConfidenceLevel = nullptr;
  QSpinBox* MinFreq = nullptr;
  QCheckBox *NoCatwords = nullptr, *UnknowninCat = nullptr, *WordsInPhrases = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* OkBtn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadControls();
  void wire();
  bool loading_ = false;
};

// Shows the window modally on the given page (what the topic, phrase, entity and
// misspellings windows call). Nothing happens while the window does not exist.
int ShowExtractionSettings(ExtractionPage page);

// What "Batch Replacements Settings" opens; the button shows only while it is set.
std::function<void()>& batchReplacementsHook();
// What a click on the spelling dictionary names opens.
std::function<void()>& chooseSpellingDictionaryHook();

}  // namespace vx
