#pragma once
// "Topic Modeling": the window of the Topics page. Run, the topic grid sorted by
// coherence or extraction order, deleting a topic and the extraction settings;
// the suggestions page and the questions to the AI hub.
#include <QRect>
#include <QWidget>
#include <functional>

#include "topics/Suggestions.h"
#include "topics/TopicSamples.h"

class QHBoxLayout;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

class TtwWordCloudView;
class TClusterCharts;

// What the window borrows from the program (the AI dialogs live above it).
struct TopicWindowHooks {
  // The custom-question dialog: label, query kind; true and the question on OK.
  std::function<bool(const QString& label, const QString& queryType, QString& question)>
      askQuestion;
  std::function<void()> showEngines, showProjectSettings, showUsage;
  // Keyword-in-context hits of an item (blanks as "_"): left context, keyword, right
  // context per hit. Unset: the hit grid stays hidden.
  std::function<QList<QStringList>(const QString& item)> kwicHits;
};
TopicWindowHooks& topicWindowHooks();

class TTopicModelingDlg : public QWidget {
  Q_OBJECT

 public:
  explicit TTopicModelingDlg(QWidget* parent = nullptr);

  // Docks into the page the host names (the Topics page).
  void Attach();
  // Item count of the last analysis: the topic spin box's maximum follows it.
  void Prepare();
  void FindTopicsClick();
  void DeleteFactorBtnClick();
  void CheckButtons();
  // "Save": the topics as a new categorization model.
  void SaveDictBtnClick();
  void MergeFactorBtnClick();
  void EditTopicClick();
  // Fills the grid from the run's topic grid.
  void ShowGrid();
  // No rows and the first right-hand page (the analysis pages were hidden).
  void ClearGrid();

  static std::function<QWidget*()>& dockPage();

  // A row was selected: its suggestions when the suggestions page shows.
  void TopicGridSelectCell(int row);
  void ConfidenceLevelChange();
  // The tree widget from the suggestion model, and check marks back into it.
  void FillSuggestTree();
  // AI toolbar button and the suggestions page's AI button.
  void AIBtnClick();
  void AiBtn2Click();
  void AIMenuPopup(QMenu* menu);
  void AskTopicQuestions();
  void ExplainRelationship();
  void CustomQuerySelection();
  void SelectRelatedSuggestions();
  TopicSuggestionTree& suggestions() { return suggestions_; }
  // Index of the tree's current node (-1 when none).
  int currentSuggestion() const;
  void AddCurrentItem(int how);
  void AddAllCheckedItems();
  // "Get detailed results": the results view, modal.
  void DetailsBtnClick();
  // The words of the selected topic (all topics of a merged one) as a cloud.
  void ShowTopicCloud(int row);
  // The hits of a suggestion under the tree, the item and topic keywords marked.
  void ShowHitsForItem(const QString& item);
  // "Run multiple topic modeling": the series dialog, modal.
  void MultipleBtnClick();
  // Analyses on the topics as categories (TopicAnalysesFrm.cpp).
  void CrosstabBtnClick();
  void CoocBtnClick();
  void TableauBtnClick(bool powerBi);
  void MappingBtnClick();

  QLabel* Label2 = nullptr;
  QSpinBox* NbTopics = nullptr;
  QPushButton* FindTopics = nullptr;
  QPushButton* DeleteFactorBtn = nullptr;
  QPushButton* SaveDictBtn = nullptr;
  QPushButton* MergeFactorBtn = nullptr;
  QPushButton* EditTopicBtn = nullptr;
  QPushButton* SettingsBtn = nullptr;
  QPushButton* AIBtn = nullptr;
  QPushButton* DetailsBtn = nullptr;
  QPushButton* MultipleBtn = nullptr;
  QPushButton* CrosstabBtn = nullptr;
  QPushButton* CoocBtn = nullptr;
  QPushButton* TableauBtn = nullptr;
  QPushButton* ExportToPowerBI = nullptr;
  QPushButton* MappingBtn = nullptr;
  QTableWidget* TopicGrid = nullptr;
  QLabel* SummaryLabel = nullptr;
  QTabWidget* RightNotebook = nullptr;
  QWidget* ComparisonsPage = nullptr;
  TtwWordCloudView* twWordCloud1 = nullptr;
  QWidget* SuggestionsPage = nullptr;
  QSlider* ConfidenceLevel = nullptr;
  QLabel* LevelStr = nullptr;
  QToolButton* SuggestMenuBtn = nullptr;
  QPushButton* AiBtn2 = nullptr;
  QTreeWidget* SuggestTree = nullptr;
  QTableWidget* HitGrid = nullptr;
  QMenu* AIMenu = nullptr;
  QMenu* SuggestAIMenu = nullptr;
  QMenu* SuggestMenu = nullptr;

  // ---- Sample text, comparison charts, commands on a topic, drop panel, docking ----
  // The "Sample Text" grid for a row (again only when the row changed).
  void TopicRetrieve(int row);
  // Both charts of the Comparisons page for the words of a row.
  void ShowComparisonCharts(int row);
  void KeywordRetrievalClick();
  void KeywordInContextClick();
  void AddToExclusionListClick();
  // "Save topic to a category...": the drop panel's "NEW CATEGORY" for the row.
  void SaveFactorIntoCategoryClick();
  // The row to the drop panel's selection; the dictionaries are announced after a change.
  bool SaveTopicToDropTarget(int row);
  void Detach();
  bool WindowDocked() const { return docked_; }
  void TopicGridMenuPopup();
  // The hit grid on the Suggestions page, else the sample grid, as text or HTML.
  QTableWidget* shownTextGrid() const;
  QString CopyTextGrid(bool html) const;
  void SaveTextGridToReport();
  // [CHARTING] of the project for the variable of chart k (0 or 1).
  void SaveChartSettings(int k);
  void RestoreChartSettings(int k);

  QPushButton* KeywordRetrievalBtn = nullptr;
  QWidget* SamplePage = nullptr;
  QTableWidget* RGrid = nullptr;
  QRadioButton* ParagraphBtn = nullptr;
  QRadioButton* SentencesBtn = nullptr;
  QCheckBox* Top100Only = nullptr;
  TClusterCharts* Charts = nullptr;
  QMenu* TopicGridMenu = nullptr;
  QMenu* GridTextMenu = nullptr;  // popup of the hit and sample grids
  QSplitter* Splitter = nullptr;
  QWidget* DropPanel = nullptr;
  QPushButton* OpenDropPanelBtn = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildPanels(QSplitter* splitter);
  void fillSampleGrid(bool retrieve);
  int sampleRow_ = -1;
  bool retrieving_ = false;
  bool docked_ = false;
  QRect floatingGeometry_;
  int dragRow_ = -1;
  bool chartBusy_ = false;
  int suggestDrag_ = -1;  // node index of a dragged suggestion
  bool suggestDragging_ = false;
  QPoint suggestPress_;
  bool suggestionEvent(QEvent* event);
  std::vector<TopicSampleRow> samples_;
  void buildSuggestionsPage();
  void buildMenus();
  void buildAnalysisButtons(QHBoxLayout* bar);
  void checkAnalysisButtons(bool ready);
  void suggestionsChanged(bool refill);
  int selectedRow() const;

  TopicSuggestionTree suggestions_;
  bool filling_ = false;
  QString cloudTopic_;
  QString hitItem_;
};

TTopicModelingDlg* topicModelingWindow();

}  // namespace vx
