#pragma once
// The three small dialogs of the co-occurrence window: the minimum size of the
// clusters exported as a dictionary ("Export Clusters to Dictionaries"), the name
// of the case variable that receives the cluster numbers ("Save Clusters"), and
// the item selection of the proximity plot ("Item Selection").
#include <QDialog>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vx {

class TSaveClusterDlg : public QDialog {
  Q_OBJECT
 public:
  // The cluster of every item at the cut and the number of clusters k.
  TSaveClusterDlg(std::vector<int> itemCluster, int clusterCount, QWidget* parent = nullptr);
  void FormActivate();
  void MinItemsChange();

  QLabel* Label1;
  QSpinBox* MinItems;
  QLabel* Label2;
  QLabel* Panel1;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;

 private:
  std::vector<int> itemCluster_;
  int clusterCount_;
};

class TSaveCaseClusterDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSaveCaseClusterDlg(QWidget* parent = nullptr);
  // OK: refused with "Invalid var name" unless the name normalizes to a field name.
  void BitBtn1Click();

  QLabel* Label1;
  QLineEdit* VarName;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
};

class TSelectCloseDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSelectCloseDlg(QWidget* parent = nullptr);
  // "Nb Prox" and "Prox Type" of the program settings.
  void ReadSettings();
  void WriteSettings() const;

  QRadioButton* AutoSelect;
  QRadioButton* ManualSelect;
  QSpinBox* NbItems;
  QLabel* Label2;
  QRadioButton* isForEach;
  QRadioButton* isAcrossAll;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vx
