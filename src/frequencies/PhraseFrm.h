#pragma once
// The phrase window "PhraseDlg": its bar (threshold, Search, settings, filter,
// guidelines), the phrase grid and the status of the last run. The run itself
// is PhraseSearch (Phrases.h); the window shows its rows.
#include <QWidget>
#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QSplitter;
class QTableView;
class QTableWidget;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

// What the window needs of the main window; the main window fills it in. A command
// whose hook is empty stays disabled.
struct PhraseWindowHost {
  std::function<QWidget*()> dockPage;  // the phrase page of the current mode
  std::function<void(bool allowed)> allowPageChange;
  std::function<void()> checkButtons;  // TForm1.CheckIfButtonsAvailable
  // The keyword-in-context window searches the ";"-joined phrases.
  std::function<void(const QString& phrases)> keywordInContext;
  // Keyword retrieval of the phrases (a run with the phrases as categories).
  std::function<void(const QStringList& phrases)> keywordRetrieval;
  // Program-wide grid output: kind 0 text, 1 HTML, 2 bitmap.
  std::function<void(QTableView* grid, int kind)> copyGrid;
  std::function<void(QTableView* grid, const QString& title)> saveGrid;
  std::function<void(QTableView* grid, const QString& title)> printGrid;
  std::function<void(QTableView* grid)> findInGrid;
  // The dictionaries drop panel shows the model's words again (after an edit).
  std::function<void()> refreshDropPanel;
  // The frequency chart window charts the phrases.
  std::function<void(const QStringList& phrases)> chartPhrases;
  // The chart panel of the Comparison page charts the selection (each phrase preceded
  // by character 31); its frequency chart takes the grid's top phrases.
  std::function<void(const QString& selection)> comparisonCharts;
  std::function<void()> phraseFrequencies;
  // The phrases as categories of a temporary analysis, handed to another window.
  std::function<void()> cooccurrence;                   // Dendro2Btn
  std::function<void()> crosstab;                       // PCO2Btn
  std::function<void(const QStringList& phrases)> map;  // MappingBtn3
  std::function<void(bool powerBI)> tableau;            // TableauBtn, ExportToPowerBI
  // The AI menu under a button; context 1 the grid, 2 the suggestions.
  std::function<void(QWidget* button, int context)> aiMenu;
  // Suggestion lines by word vectors for the selected phrases: "F", TAB, a related phrase
  // among the candidates; "G", TAB, a related word. `hitLines` are the lines of "Hits.sec".
  std::function<QStringList(const QStringList& selected, const QStringList& candidates,
                            const QStringList& hitLines, double minR)>
      relatedByWordVectors;
};
PhraseWindowHost& phraseWindowHost();

class TPhraseDlg : public QWidget {
  Q_OBJECT
 public:
  explicit TPhraseDlg(QWidget* parent = nullptr);
  ~TPhraseDlg() override;

  QWidget* PhraseBar = nullptr;
  QLabel* MinCases = nullptr;  // clickable: opens PopupMenu3
  QSpinBox* MinFreqPhrase = nullptr;
  QPushButton* FindPhrasesBtn = nullptr;
  QPushButton* AIBtn = nullptr;
  QPushButton* SettingsBtn = nullptr;
  QPushButton* FilterPhrasesBtn = nullptr;
  QPushButton* PGrid = nullptr;
  QWidget* Panel14 = nullptr;
  QTableWidget* PhraseGrid = nullptr;
  QLabel* PartialLabel = nullptr;
  QMenu* PopupMenu3 = nullptr;
  QMenu* SettingsMenu = nullptr;
  QPushButton* AddPhraseToListBtn = nullptr;
  QPushButton* isVertical2 = nullptr;
  QPushButton* ChartPhrasesBtn = nullptr;
  QPushButton* RetrievePhrasesBtn = nullptr;
  QPushButton* Dendro2Btn = nullptr;
  QPushButton* PCO2Btn = nullptr;
  QPushButton* MappingBtn3 = nullptr;
  QPushButton* TableauBtn = nullptr;
  QPushButton* ExportToPowerBI = nullptr;
  QPushButton* SavePhrasesBtn = nullptr;
  QPushButton* PrintPhrasesBtn = nullptr;
  QPushButton* Keep3 = nullptr;
  QMenu* PhraseGridPopup = nullptr;
  QSplitter* Splitter = nullptr;
  QWidget* DropPanel3 = nullptr;
  QPushButton* OpenDropPanelBtn = nullptr;  // "»": the dictionaries drop panel
  QWidget* RightPanel = nullptr;
  QPushButton* OpenRightPanelBtn = nullptr;
  QPushButton* CloseRightPanelBtn = nullptr;
  QTabWidget* RightNotebook = nullptr;
  QWidget* PageComparison = nullptr;
  QWidget* PageOverlap = nullptr;
  // Suggestions page.
  QTreeWidget* OverlapTree = nullptr;
  QPushButton* Suggestmenubtn = nullptr;
  QPushButton* AiBtn2 = nullptr;
  QSlider* ConfidenceLevel = nullptr;
  QSpinBox* MinSuggestion = nullptr;
  QMenu* PhraseOverlapPopup = nullptr;
  QTimer* SimilarityTimer = nullptr;

  void Attach();
  void FindPhrasesBtnClick();
  void Frequency1Click();
  void cases1Click();
  void MinFreqPhraseChange();
  void RefreshButtons();
  void FilterPhrasesBtnClick();
  // The grid from the search's rows.
  void ShowRows();
  void ClearGrid();

  // Grid menu.
  void PhraseGridPopupPopup();
  void ToExclusion2Click();
  void Removetemporarily1Click();
  void ToCategorization2Click();
  void PhraseKwicClick();
  void KeywordRetrieval1Click();
  void CopySelectedRows();
  void ChartPhrasesBtnClick();
  void KeepClick();
  void GridHeaderClick(int column);
  void isVertical2Click();
  // Rows selected in the grid (indexes into the search's rows), in row order.
  QList<int> selectedRows() const;
  // The selected phrases, then the checked or selected suggestions.
  QStringList selectedItems() const;

  // Suggestions.
  void PhraseGridSelectionChanged();
  void MinSuggestionChange();
  void PhraseOverlapPopupPopup();
  void CheckSelectedItems(bool check);
  void RemoveFromTheListClick();
  void SuggestionsToCategorizationClick();
  void SuggestionsKwicClick();
  void OpenRightPanelBtnClick();
  void CloseRightPanelBtnClick();
  // Suggestion items (below the root's headings) that are checked or selected.
  QList<QTreeWidgetItem*> suggestionItems(bool checked, bool selected) const;
  QString lastSuggestionSelection() const { return lastBuild_; }
  int suggestionBuilds() const { return builds_; }

 private:
  void runStateChanged(bool running);
  void afterRowsRemoved();
  void buildRightPanel();
  void buildGridPopup();
  bool filling_ = false;
  bool selectionGuard_ = true;
  QString lastBuild_;
  int builds_ = 0;
  int sortColumn_ = -1;
  bool sortAscending_ = true;
  int rightWidth_ = 450;
};

}  // namespace vx
