#pragma once
// "Mapping": the topics to map, the coordinates, base map and shapefile, the markers and the
// placemark content; OK writes the viewer's files and starts the viewer when it is installed.
// "Automatic Generation" sets how markers are generated.
#include <QDialog>
#include <QStringList>
#include <functional>

#include "charts/MapFiles.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace vx {

// What the mapping window asks of the shell.
struct MappingWindowHooks {
  // The keyword retrieval in map mode: the topics, the text unit (0 documents, 1 paragraphs,
  // 2 sentences), the variables text (";name;" each); the hit grid comes back. False: no hits.
  std::function<bool(const QStringList& topics, int unit, const QString& variables, HitTable& hits)>
      retrieve;
  std::function<QString()> publicFileName;
  // The viewer: running already, and started without waiting (defaults: the process list
  // and a detached process).
  std::function<bool()> viewerRunning;
  std::function<bool(const QString& program, const QStringList& arguments, const QString& folder)>
      startViewer;
};
MappingWindowHooks& mappingWindowHooks();

class TGISGenerateMarkersDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TGISGenerateMarkersDlg(QWidget* parent = nullptr);
  // Appends n marker values; with `show` the dialog asks first (nothing unless OK).
  bool Generate(int n, QStringList& target, bool show);
  MarkerOptions Options() const;
  QRadioButton* Order[3] = {};
  QComboBox* ColorPalette = nullptr;
  QSpinBox* MarkerSize = nullptr;
  QCheckBox* isOutline = nullptr;
  QComboBox* OutlineColor = nullptr;
  QCheckBox* isOverwrite = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 private:
  void load(const MarkerOptions& o);
};

// "Placemark": the markers of the checked topics, chosen by hand. Each row holds a topic and
// its marker value; the controls edit the selected rows.
class TGISPlaceMarkDlg : public QDialog {
  Q_OBJECT
 public:
  TGISPlaceMarkDlg(const QStringList& topics, const QMap<QString, QString>& stored,
                   TGISGenerateMarkersDlg* generator, QWidget* parent = nullptr);
  // Topic -> marker value of every row that has one.
  QMap<QString, QString> Markers() const;
  // Markers for the rows (all of them with "Overwrite existing symbols", else those without).
  void GenerateClick();

  QTableWidget* CatList = nullptr;
  QComboBox* SymbolList = nullptr;
  QComboBox* ColorListBox = nullptr;
  QSpinBox* SizeSpin = nullptr;
  QCheckBox* isOutline = nullptr;
  QComboBox* ColorListBox2 = nullptr;
  QPushButton* GenerateBtn = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 private:
  void showRow(int row);
  void applyControls();
  void setMarker(int row, const QString& marker);
  TGISGenerateMarkersDlg* generator_;
  bool showing_ = false;
};

struct MappingSource {
  int code = 1;  // 1 main window, 2 crosstab, 3 topics, 4 phrases
  QStringList topics;
  QList<bool> checked;
  QString crossedVariable;  // crosstab: checked among the additional variables
};

class TGISMappingDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TGISMappingDlg(QWidget* parent = nullptr);
  // The opener's source and reload mark; the window then reloads at its activation.
  void SetSource(const MappingSource& source);
  void RefreshButtons();
  void FillCoordinateList();
  void FillBaseMapList();
  void FillShapefileList();
  void BaseMapListChange();
  void ImportShapefile();
  void LoadOptions();
  void SaveOptions();
  void SetupBtnClick();
  void GenerateBtnClick();
  // "Assign Manually...": the placemark dialog over the checked topics; OK stores the markers
  // under [MARKERS] of the current model file.
  void AssignBtnClick();
  // Writes the files and starts the viewer; false when nothing was written.
  bool OkBtnClick();
  QStringList CheckedTopics() const;
  QStringList CheckedVariables() const;

  QListWidget* KeywordList = nullptr;
  QListWidget* VarList = nullptr;
  QComboBox* CoordinateList = nullptr;
  QPushButton* SetupBtn = nullptr;
  QComboBox* BaseMapList = nullptr;
  QComboBox* ShapefileList = nullptr;
  QGroupBox* MarkerGroup = nullptr;
  QPushButton* AssignBtn = nullptr;
  QPushButton* GenerateBtn = nullptr;
  QCheckBox* isCaseDesc = nullptr;
  QCheckBox* isTopicName = nullptr;
  QCheckBox* isAdditionalVar = nullptr;
  QCheckBox* isDocVar = nullptr;
  QCheckBox* isTextSegment = nullptr;
  QRadioButton* isSentence = nullptr;
  QRadioButton* isParagraph = nullptr;
  QCheckBox* isAggregateCase = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  TGISGenerateMarkersDlg* Generator = nullptr;
  // The files of the last OK.
  QString IniFile, TabFile;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void reload();
  MappingSource source_;
  bool reload_ = false;
  bool firstActivation_ = true;
  bool filling_ = false;
  MappingChoices mapping_;
};

// The routes of the openers: the dialog of the run, reloaded with the source and shown.
void ShowMapping(QWidget* parent, const MappingSource& source);
// At program close with "GISTemp.GEO" in the work folder.
void SaveGeocodes();

}  // namespace vx
