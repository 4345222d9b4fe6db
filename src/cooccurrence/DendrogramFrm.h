#pragma once
// TDendrogram: the "Cooccurrences" window. An options page and the result pages
// over one similarity matrix; docked into the main window's co-occurrence page or
// floating. Pages of later parts of the window (maps, link diagram, proximity
// plot, matrix window, contrast) dock their own windows.
#include <QWidget>
#include <functional>

#include "cooccurrence/Clustering.h"
#include "cooccurrence/DendrogramLayout.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolButton;

namespace vx {

class AgglomerationModel;
class PairGridModel;
class TMapPage;
class TPairStatistics;
class TCircularView;

// What the window reaches outside its subsystem; each member may stay empty (the
// command it serves is then disabled).
struct CooccurrenceLinks {
  // Keyword-in-context of words joined by ";".
  std::function<void(const QString& words)> keywordInContext;
  // Keyword retrieval preset with items joined by character 31 and a unit.
  std::function<void(const QString& items, int unit)> retrieveCodes;
  // The list of cases for case numbers joined by character 31.
  std::function<void(const QString& cases)> listCases;
  // Docking host: the main window's co-occurrence page, and a switch away from it.
  std::function<QWidget*()> dockHost;
  std::function<void()> leaveDockPage;
  std::function<QWidget*()> mainWindow;
  // The main window's model list after a cluster model was saved.
  std::function<void(const QString& modelFile)> modelSaved;
  // Program settings of the window ("Verbolex" keys), read and written by the shell.
  std::function<void(class TDendrogram&)> loadSettings;
  std::function<void(const class TDendrogram&)> storeSettings;
  // The colour of cluster n in the chosen cluster palette (the fixed palette when unset).
  std::function<QColor(int cluster)> clusterColor;
  // The program's table saver for the statistics grids.
  std::function<void(QTableView* grid, const QString& title)> saveGrid;
  // The crosstab window, modal, over a run whose dictionary is these
  // "category TAB word TAB n" lines; the main run is restored on every path.
  std::function<void(const QStringList& dictionary)> crosstabClusters;
  // Keyword retrieval of the items on a unit, limited by "variable TAB value".
  std::function<void(const QString& items, int unit, const QString& condition)> retrieveWhere;
  // The period grouping of a date variable (< 0: cancelled).
  std::function<int()> chooseDateGrouping;
  // The choice of independent variables; true after OK (the program's lists rebuilt).
  std::function<bool()> chooseIndependentVariables;
  // The program's picture printing (one page).
  std::function<void(const QImage& picture)> printPicture;
  // The program's grid printing under a title.
  std::function<void(QTableView* grid, const QString& title)> printGrid;
};
CooccurrenceLinks& cooccurrenceLinks();
// A grid's visible columns with their headings as a page of the project's report.
void AppendTableToReport(const QTableView* grid, const QString& title);

class TDendrogram : public QWidget {
  Q_OBJECT
 public:
  explicit TDendrogram(QWidget* parent = nullptr);
  ~TDendrogram() override;

  void Attach();
  void Detach();
  bool isDocked() const { return docked_; }
  // False while a map scaling runs (the window stays open).
  bool CloseWindow();
  // Allowed modes, option visibility; the main window opens it on the options page.
  void FormActivate();
  void DendroNotebookChange(int page);
  // "Anchored clustering": the matrix and the clustering of the current options, when
  // not computed yet, without leaving the options page.
  void AnchorBtnClick();
  // Dendrogram page.
  void Button1Click();
  void PaintDendrogram(bool fromSpin);
  void WTreeMouseDown(int pictureY);
  void SearchDendroClick();
  void KeywordInContextClick();
  void ToCategorizationClick();
  void SaveClusterBtnClick();
  // The cluster dictionary at the current cut, as category lines.
  QStringList ClusterDictionaryLines(int minItems);
  // "Perform crosstab on cluster solution": the clusters as the categories of a
  // crosstab run on a temporary engine instance.
  void CrosstabBtnClick();
  void SaveCaseClusterBtnClick();
  void SavePicture(const QString& fileName);
  void CopyPicture();
  void AppendPictureToReport();
  // Statistics page.
  void MatrixTypeChange();
  void ChangeDecimals(int delta);
  QString CurrentSheetText() const;
  void AppendStatisticsToReport();
  // Applies the options controls to the window state (each change clears the matrix).
  void OptionsChanged();
  void SetStatusText(const QString& text);
  // F11: tool bars, tabs and the main window's frame hidden, or back.
  void FullScreenView();
  bool isFullScreenView() const { return fullScreen_; }

  const DendrogramDrawing& drawing() const { return drawing_; }
  QImage treeImage() const { return image_; }

  // Options page.
  QTabWidget* DendroNotebook;
  QRadioButton* ClusterWord;
  QRadioButton* ClusterRecords;
  QComboBox* OccIndicator;
  QLabel* WindowWordLabel;
  QSpinBox* WindowWord;
  QComboBox* WindowLimit;
  QLabel* CoefficientLabel;
  QComboBox* Coefficient;
  QLabel* ClusterOrderLabel;
  QComboBox* ClusterOrder;
  QCheckBox* Reduce;
  QCheckBox* Probabilistic;
  QPushButton* AnchorBtn;
  // Dendrogram page.
  QSpinBox* NbCluster;
  QSlider* TrackBar1;
  QComboBox* DisplayType;
  QSpinBox* FontSize;
  QToolButton* ZoomIn;
  QToolButton* ZoomOut;
  QToolButton* DendroBar;
  QToolButton* SearchDendro;
  QToolButton* SaveClusterBtn;
  QToolButton* SaveCaseClusterBtn;
  QToolButton* PrintDendo;
  QToolButton* SaveDendro;
  QToolButton* KeepDendro;
  QToolButton* CrosstabBtn;
  QToolButton* SilhouetteBtn;
  QToolButton* CircularBtn;
  QToolButton* CircularOptionsBtn;
  // The network button and its program (1 Gephi, 4 NetDraw; SNA Application).
  QToolButton* NetworkBtn;
  QAction* GephiItem;
  QAction* NetDrawItem;
  int networkProgram = 1;
  void GephiClick(int program);
  void NetworkBtnClick();
  TCircularView* CircularImage;
  QGraphicsView* WTree;
  QMenu* TreeMenu;
  QAction* CopyImage;
  QAction* SaveImage;
  QAction* PrintImage;
  QAction* KwicItem;
  QAction* RetrievalItem;
  QAction* ToCategorization;
  // Statistics page.
  QTabWidget* StatSheets;
  QTableView* CountGrid;
  QTableView* SimilarityGrid;
  QTableView* AgglomerationGrid;
  QCheckBox* FullMatrix;
  QToolButton* PrintStat;
  QToolButton* SaveStat;
  QToolButton* CopyStat;
  QToolButton* KeepStat;
  QToolButton* DecimalPlaces;
  QToolButton* SaveNetworkBtn;  // "Save network data file"
  // The grid shown as a DL, NET, VNA or NTF file (the save dialog's choice).
  void SaveNetworkBtnClick();
  void SaveNetworkFile(const QString& fileName, int filterEntry);
  TPairStatistics* PairStatistics;
  QAction* Increase;
  QAction* Decrease;
  QStatusBar* StatusBar;
  // "Mapping" page.
  TMapPage* Mapping = nullptr;
  // "Link Analysis" page.
  QWidget* LinkPage = nullptr;
  // " Contrast" page: the matrix comparison docks here.
  QWidget* ContrastPage = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Computes what a result page needs (matrix, clustering, matrices read); false when
  // refused, stopped, empty or failed.
  bool prepareResults(int logical);
  void buildOptionsPage();
  void buildDendrogramPage();
  void buildStatisticsPage();
  void updateModeControls();
  void updateSelectionCommands();
  void refreshClusterMaximum();
  void storeSettings() const;

  PairGridModel* countModel_;
  PairGridModel* similarityModel_;
  AgglomerationModel* agglomerationModel_;
  QGraphicsScene* scene_;
  QGraphicsPixmapItem* pixmapItem_ = nullptr;
  DendrogramDrawing drawing_;
  QImage image_;
  bool docked_ = false;
  bool fullScreen_ = false;
  QWidget* dendroBarPanel_ = nullptr;
  bool settingsLoaded_ = false;
  bool painting_ = false;
  bool updatingControls_ = false;
  int lastPage_ = 0;
  QRect floatingGeometry_;
  QString copheneticText_;  // of the last clustering
};

// The window kept for the run (null before it is created).
TDendrogram* Dendrogram();
// Makes the window and keeps it for Dendrogram().
TDendrogram* CreateDendrogramWindow(QWidget* parent);
// Registers the form ("TDendrogram", entry 48) and the pure pass on a worker thread.
void RegisterCooccurrenceForms();
// Runs `work` on a worker thread while the calling (main) thread shows its progress
// and keeps the interface alive; Escape / Stop end it with StoppedError.
void RunOnWorker(const std::function<void(const WorkControl&)>& work);

}  // namespace vx
