#pragma once
// TDiagramDlg: the link diagram of the "Cooccurrences" window, docked full size on its
// "Link Analysis" page or with its compact tool bar in a small panel; its dialogs
// (node selection, styles, selected items, sizes) and the network dialog.
#include <QDialog>
#include <QElapsedTimer>
#include <QWidget>

#include "cooccurrence/LinkDiagram.h"
#include "cooccurrence/NetworkExport.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace vx {

class TDualListDlg;
class TEditBlocksDlg;
class TSizingDlg;

class TDiagramDlg : public QWidget {
  Q_OBJECT
 public:
  explicit TDiagramDlg(QWidget* parent = nullptr);
  ~TDiagramDlg() override;

  LinkDiagram model;
  UndoRing<LinkDiagram> undo;

  // Docked on the "Link Analysis" page (full tool bars) or in a small panel (compact).
  void DockFull(QWidget* page);
  void DockCompact(QWidget* panel);
  bool isCompact() const { return compact_; }
  void CreateDiagram(const SquareMatrix* matrix, const QStringList& items, int level,
                     const QStringList& targets);
  void selectGraph();
  void ApplyForceClick(bool click);
  void isMDSClick();
  void CircleLinkClick(bool click);
  void FitToCenter();
  void SaveToBuffer();
  void UndoBtnClick();
  void RedoBtnClick();
  void ClearBuffer();
  void CheckUndoButtons();
  void RefreshButtons();
  void StrengthChanged(int position);
  void UpdateDisplayClick();
  void AddMoreLinksClick();
  void AddLinkLevel(int level);
  void ReplaceClick(int level);
  void BlockDoubleClick(int block, bool shift);
  void DeleteClick();
  void GetNeighborsClick();
  void RetrieveClick();
  void SelectItemsClick();  // the node selection dialog
  void GlobalSettingsClick();
  void SizingClick();
  void EditSelectedClick();
  void SaveDiagramClick();
  void ReportClick();
  void ShowValues(bool shown);
  void Zoom(double factor);
  // The canvas drawn again from the model.
  void redraw();
  // The scene's selection into the model.
  void readSelection();
  QImage picture();
  QGraphicsScene* scene() const { return scene_; }

  TDualListDlg* dualList();
  TEditBlocksDlg* editBlocks();
  TSizingDlg* sizing();

  QWidget* MainBar;
  QWidget* CompactBar;
  QGraphicsView* Canvas;
  QSlider* Strength;
  QSlider* CompactStrength;
  QToolButton* ForceBtn;
  QToolButton* MdsBtn;
  QToolButton* CircleBtn;
  QToolButton* FitBtn;
  QToolButton* ZoomInBtn;
  QToolButton* ZoomOutBtn;
  QToolButton* ZoomRegionBtn;
  QToolButton* PanBtn;
  QToolButton* SelectToolBtn;
  QToolButton* UndoBtn;
  QToolButton* RedoBtn;
  QToolButton* AddLinksBtn;
  QToolButton* UpdateBtn;
  QToolButton* FilterBtn;
  QToolButton* DeleteBtn;
  QToolButton* EditBtn;
  QToolButton* RetrieveBtn;
  QToolButton* ValuesBtn;
  QToolButton* GlobalBtn;
  QToolButton* SizingBtn;
  QToolButton* SelectItemsBtn;
  QToolButton* CopyBtn;
  QToolButton* SaveBtn;
  QToolButton* PrintBtn;
  QToolButton* ReportBtn;
  QToolButton* HideMenusBtn;
  QToolButton* StopBtn;
  // Compact bar.
  QToolButton* CompactAddLinks;
  QToolButton* CompactFilter;
  QToolButton* CompactFit;
  QToolButton* CompactZoomIn;
  QToolButton* CompactZoomOut;
  QToolButton* GoToPageBtn;
  QMenu* BlockMenu;
  QAction* AddOne;
  QAction* AddTwo;
  QAction* ReplaceOne;
  QAction* ReplaceTwo;
  QAction* DeleteItem;
  QAction* NeighborsItem;
  QAction* RetrieveItem;
  QAction* EditItem;
  int FitMargin = 50;
  bool LayoutStop = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildBars();
  void showStatus(const QString& text);
  QGraphicsScene* scene_;
  bool compact_ = false;
  bool redrawing_ = false;
  bool zoomRegion_ = false;
  bool valuesShown_ = true;
  bool firstBuild_ = true;
  QElapsedTimer forceClock_;
  TDualListDlg* dualList_ = nullptr;
  TEditBlocksDlg* editBlocks_ = nullptr;
  TSizingDlg* sizing_ = nullptr;
};

// "Selection dialog": targets, level, thresholds and the counts they give.
class TDualListDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDualListDlg(TDiagramDlg* diagram);
  // Refills the lists from the diagram (targets or every diagram item).
  void FillLists();
  void FormActivate();
  int level() const;
  int directRule() const;
  QStringList destination() const;
  void RefreshButtons();
  // The coupling of the four numbers; `changed` names the control.
  enum Changed {
    NodeSimilarity,
    LinkSimilarity,
    NodeBarMoved,
    LinkBarMoved,
    NodeCount,
    LinkCount,
    Option
  };
  void UpdateInfo(Changed changed);
  void IncludeClick();
  void ExcludeClick();
  void SearchEntered();
  void ApplyClick();

  QListWidget* SourceList;
  QListWidget* DestList;
  QToolButton* IncludeBtn;
  QToolButton* ExcludeBtn;
  QCheckBox* ShortTargets;
  QLineEdit* SearchBox;
  QSpinBox* NodeCountSpin;
  QDoubleSpinBox* NodeSim;
  QSlider* NodeBar;
  QDoubleSpinBox* LinkSim;
  QSlider* LinkBar;
  QSpinBox* LinkCountSpin;
  QRadioButton* TargetOnly;
  QRadioButton* PrimaryLinks;
  QRadioButton* SecondaryLinks;
  QCheckBox* DirectOnly;
  QPushButton* ApplyBtn;
  QPushButton* CloseBtn;
  QWidget* NodeGroup;

 private:
  void moveSelected(QListWidget* from, QListWidget* to);
  void updateInfo(Changed changed);
  TDiagramDlg* diagram_;
  bool updating_ = false;
};

// "Edit blocks and links": the styles of the three kinds of blocks and of the links.
class TEditBlocksDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TEditBlocksDlg(TDiagramDlg* diagram);
  ~TEditBlocksDlg() override;
  void ApplyChanges();
  DiagramStyles& styles();
  QComboBox* Shape[3];
  QSpinBox* Size[3];
  QToolButton* ColorBtn[3];
  QComboBox* LinkStyle;
  QLabel* SampleFont;

 private:
  void toControls();
  TDiagramDlg* diagram_;
};

// The selected blocks and links: size, shape, colour, font, line style.
class TEditBlockDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TEditBlockDlg(TDiagramDlg* diagram);
  void ApplyChanges();
  QTabWidget* Pages;
  QSpinBox* NodeSize;
  QComboBox* NodeShape;
  QToolButton* NodeColor;
  QSpinBox* LinkSize;
  QToolButton* LinkColor;
  QComboBox* LinkStyle;
  QColor nodeColor, linkColor;
  QFont nodeFont, linkFont;
  std::vector<int> recordedLinks;

 private:
  TDiagramDlg* diagram_;
  bool ready_ = false;
};

// The four sliders of node size, node text, link text and link width.
class TSizingDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSizingDlg(TDiagramDlg* diagram);
  void SliderChanged(QSlider* changed);
  void CloseClick();
  QSlider* NodeSlider;
  QSlider* NodeTextSlider;
  QSlider* LinkTextSlider;
  QSlider* LinkSlider;

 private:
  TDiagramDlg* diagram_;
};

// "Network analysis": the network of the last computation for Gephi or NetDraw.
class TNetworkDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TNetworkDlg(QWidget* parent = nullptr);
  ~TNetworkDlg() override;
  // Shows the dialog and writes the network for program 1 (Gephi) or 4 (NetDraw).
  void RunNetwork(int programId);
  void FormActivate();
  void SliderChanged(int position);
  // The file written for "Run" (work folder) or "Save" (chosen); empty when nothing.
  QString Write(int programId, bool save);
  NetworkData data;
  QSlider* MinimumSlider;
  QLabel* MinimumLabel;
  QLabel* EdgeLabel;
  QCheckBox* RemoveIsolated;
  QCheckBox* VisibleOnly;
  QRadioButton* FrequencyWeight;
  QRadioButton* SimilarityWeight;
  QRadioButton* BothWeights;
  QListWidget* Attributes;
  QWidget* KeywordGroup;
  QWidget* CaseGroup;
  QPushButton* RunBtn;
  QPushButton* SaveBtn;
  QPushButton* CancelBtn;
  QString lastFile;

 private:
  void fillAttributes();
  NetworkSettings settings_;
};

// The diagram kept for the run (null before it is made).
TDiagramDlg* DiagramDlg();
// The "Link Analysis" page: the diagram docked there and built around the selection.
void ShowLinkPage(QWidget* page);
// The small panel under the cluster charts: the diagram docked compact, built around the
// selection.
void ShowLinkPanel(QWidget* panel);
// Starts Gephi on a file when it is on the PATH; otherwise tells where the file is.
void OpenInGephi(const QString& file);

}  // namespace vx
