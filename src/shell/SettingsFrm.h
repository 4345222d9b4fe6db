#pragma once
// "Program Settings": the program-wide display and behaviour options. The
// dialog shows windowSettings().dialog when it is activated and writes every
// change back at once; it has no OK or Cancel button.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QFrame;

namespace vx {

class TProgramSettingsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TProgramSettingsDlg(QWidget* parent = nullptr);

  QGroupBox* GroupBox1 = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* MirrorStyleList = nullptr;
  QCheckBox* MirrorFlatGrid = nullptr;
  QLabel* Label2 = nullptr;
  QSpinBox* PctDecimals = nullptr;
  QCheckBox* ParagraphMarks = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QLabel* Words = nullptr;
  QRadioButton* NormEmpty1 = nullptr;
  QRadioButton* NormEmpty2 = nullptr;
  QCheckBox* LogDictChange = nullptr;
  QCheckBox* DisableInternet = nullptr;
  QCheckBox* IsRememberPanelSizes = nullptr;
  QCheckBox* DisplayStartup = nullptr;
  QCheckBox* CheckUpdates = nullptr;
  QFrame* Panel1 = nullptr;
  QLabel* Label4 = nullptr;
  QRadioButton* isWindowsTempDir = nullptr;
  QRadioButton* isCustomTempDir = nullptr;
  QLineEdit* TempDir = nullptr;
  QToolButton* ElGraphicButton1 = nullptr;
  QCheckBox* isDebugMode = nullptr;
  QCheckBox* ZeroCells = nullptr;
  QCheckBox* ClientDebug = nullptr;
  QPushButton* Button1 = nullptr;

  // The controls show the settings as they stand.
  void FormActivate();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void connectControls();
  void MirrorStyleListChange(int index);
  void ElGraphicButton1Click();
  void Button1Click();

  bool filling_ = false;
};

// "Program Settings...": shows the dialog modally; once it is closed the
// temporary-folder and start-screen choices are stored.
void Programsettings1Click(TProgramSettingsDlg& dialog);

// Lets the user choose a folder for the edit, starting at its folder.
void BrowseForFolder(QLineEdit* edit, const QString& title);

}  // namespace vx
