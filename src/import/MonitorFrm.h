#pragma once
// TMonitorDlg, "Monitoring Settings": which source feeds the open project (a folder of
// documents, its data file, its online source) and what happens to imported files. Opened by the
// project window's "Monitoring..."; "Check Now" tests the data file or runs the online source.
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace vx {

class TMonitorDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TMonitorDlg(QWidget* parent = nullptr);

  void LoadMonitoringInfo();
  void SaveMonitoringInfo();
  void RefreshButtons();

  QRadioButton *rbNoMonitoring, *rbMonitorFolder, *rbMonitorFile, *rbOnline;
  QLabel *FileLabel, *OnlineLabel;
  QWidget* FolderPanel;
  QLineEdit* FolderEdit;
  QPushButton* FolderBtn;
  QComboBox *DocumentVariableCombo, *FileVariableCombo, *ActionCombo;
  QWidget* StoragePanel;
  QLineEdit* StorageEdit;
  QPushButton* StorageBtn;
  QSpinBox* EverySpin;
  QComboBox* UnitCombo;
  QListWidget *RequiredList, *OptionalList;
  QPushButton *CheckNowBtn, *OkBtn, *CancelBtn;

  // The folder picker (a platform dialog unless replaced).
  std::function<QString(const QString& start)> chooseFolder;
};

}  // namespace vx
