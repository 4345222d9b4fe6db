/*
 * Builds the Program Settings dialog and keeps it in step with windowSettings().dialog in both
 * directions. FormActivate copies the stored values into the controls while filling_ is set. The
 * handlers from connectControls write each user change straight back, and some of them also call
 * the program-wide action that applies it. Because writes happen at once, Programsettings1Click
 * captures the temporary-folder choice before the modal run, so the store step can compare old and
 * new values. The background follows the active color scheme each time the dialog is shown or the
 * scheme changes.
 */
#include "shell/SettingsFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/TW_Common_Interface.h"
#include "shell/ColorSchemes.h"
#include "shell/ColorSchemesFrm.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "shell/ProgramSettings.h"

namespace vx {

TProgramSettingsDlg::TProgramSettingsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ProgramSettingsDlg"));
  setWindowTitle(tr("Program Settings"));

  auto* layout = new QVBoxLayout(this);

  GroupBox1 = new QGroupBox(tr("Display Options"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* display = new QGridLayout(GroupBox1);
  Label1 = new QLabel(tr("Color scheme:"), GroupBox1);
  MirrorStyleList = new QComboBox(GroupBox1);
  MirrorStyleList->setObjectName(QStringLiteral("MirrorStyleList"));
  MirrorStyleList->addItems(ColorSchemeNames());
  MirrorStyleList->setMaxVisibleItems(15);
  // The defaults set in the constructor are overwritten by FormActivate at its end.
  MirrorStyleList->setCurrentIndex(kDefaultColorScheme);
  MirrorFlatGrid = new QCheckBox(tr("Flat tables (without grid lines)"), GroupBox1);
  MirrorFlatGrid->setObjectName(QStringLiteral("MirrorFlatGrid"));
  MirrorFlatGrid->setChecked(true);
  Label2 = new QLabel(tr("Percent decimal places:"), GroupBox1);
  PctDecimals = new QSpinBox(GroupBox1);
  PctDecimals->setObjectName(QStringLiteral("PctDecimals"));
  PctDecimals->setRange(0, 9);
  PctDecimals->setValue(1);
  ParagraphMarks = new QCheckBox(tr("Show paragraph marks as ¶   (KWIC list)"), GroupBox1);
  ParagraphMarks->setObjectName(QStringLiteral("ParagraphMarks"));
  display->addWidget(Label1, 0, 0);
  display->addWidget(MirrorStyleList, 0, 1);
  display->addWidget(MirrorFlatGrid, 0, 2);
  display->addWidget(Label2, 1, 0);
  display->addWidget(PctDecimals, 1, 1);
  display->addWidget(ParagraphMarks, 2, 0, 1, 3);
  layout->addWidget(GroupBox1);

  GroupBox2 = new QGroupBox(tr("Misc."), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  auto* misc = new QVBoxLayout(GroupBox2);
  Words = new QLabel(tr("Treatment of items not found in norm files:"), GroupBox2);
  NormEmpty1 = new QRadioButton(tr("Leave cells empty"), GroupBox2);
  NormEmpty1->setObjectName(QStringLiteral("NormEmpty1"));
  NormEmpty2 = new QRadioButton(tr("Set expected frequency to lowest frequency"), GroupBox2);
  NormEmpty2->setObjectName(QStringLiteral("NormEmpty2"));
  NormEmpty1->setChecked(true);
  auto addBox = [&](QCheckBox*& box, const QString& name, const QString& caption, bool on) {
    box = new QCheckBox(caption, GroupBox2);
    box->setObjectName(name);
    box->setChecked(on);
  };
  addBox(LogDictChange, QStringLiteral("LogDictChange"), tr("Log all dictionary changes"), true);
  addBox(DisableInternet, QStringLiteral("DisableInternet"), tr("Disable Internet access"), false);
  addBox(IsRememberPanelSizes, QStringLiteral("IsRememberPanelSizes"),
         tr("Remember dictionary panel sizes"), false);
  // Hidden, but still connected and filled like the visible boxes.
  IsRememberPanelSizes->hide();
  addBox(DisplayStartup, QStringLiteral("DisplayStartup"), tr("Display startup screen"), true);
  addBox(CheckUpdates, QStringLiteral("CheckUpdates"), tr("Check for updates (once per 2 weeks)"),
         false);

  Panel1 = new QFrame(GroupBox2);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* temp = new QHBoxLayout(Panel1);
  temp->setContentsMargins(0, 0, 0, 0);
  Label4 = new QLabel(tr("Temporary data folder:"), Panel1);
  isWindowsTempDir = new QRadioButton(tr("Windows default"), Panel1);
  isWindowsTempDir->setObjectName(QStringLiteral("isWindowsTempDir"));
  isCustomTempDir = new QRadioButton(tr("Custom path"), Panel1);
  isCustomTempDir->setObjectName(QStringLiteral("isCustomTempDir"));
  isWindowsTempDir->setChecked(true);
  TempDir = new QLineEdit(Panel1);
  TempDir->setObjectName(QStringLiteral("TempDir"));
  ElGraphicButton1 = new QToolButton(Panel1);
  ElGraphicButton1->setObjectName(QStringLiteral("ElGraphicButton1"));
  ElGraphicButton1->setText(QStringLiteral("..."));
  ElGraphicButton1->setToolTip(tr("Browse disk for default output folder"));
  temp->addWidget(Label4);
  temp->addWidget(isWindowsTempDir);
  temp->addWidget(isCustomTempDir);
  temp->addWidget(TempDir, 1);
  temp->addWidget(ElGraphicButton1);

  addBox(isDebugMode, QStringLiteral("isDebugMode"), tr("Debug Mode"), false);
  isDebugMode->hide();
  addBox(ZeroCells, QStringLiteral("ZeroCells"), tr("Clear crosstab cells equal to zero"), false);
  addBox(ClientDebug, QStringLiteral("ClientDebug"), tr("Client Debug Mode"), false);
  Button1 = new QPushButton(tr("Change program associated with .tpj and .tprj files"), GroupBox2);
  Button1->setObjectName(QStringLiteral("Button1"));

  for (QWidget* w : std::initializer_list<QWidget*>{
           Words, NormEmpty1, NormEmpty2, LogDictChange, DisableInternet, IsRememberPanelSizes,
           DisplayStartup, CheckUpdates, Panel1, isDebugMode, ZeroCells, ClientDebug, Button1})
    misc->addWidget(w);
  layout->addWidget(GroupBox2);

  // Creation: the theme choice and the client trace switch as stored.
  LoadThemeSettings();
  // Stored into the dialog values before FormActivate, so the box shows the stored switch and not
  // the constructor's unchecked default.
  windowSettings().dialog.ClientDebug = ReadClientDebug();
  connectControls();
  FormActivate();
}

// Every handler writes into the shared dialog values, captured by reference. The filling_ check
// drops the signals that FormActivate's own setChecked and setValue calls emit, which would
// otherwise write values back and start actions while the form is being filled.
void TProgramSettingsDlg::connectControls() {
  ProgramSettingsDialogValues& v = windowSettings().dialog;
  auto onToggle = [this](QAbstractButton* box, auto handler) {
    connect(box, &QAbstractButton::toggled, this, [this, handler](bool on) {
      if (!filling_) handler(on);
    });
  };
  // activated is emitted only for user choices and not for setCurrentIndex; the member still
  // checks filling_ itself.
  connect(MirrorStyleList, &QComboBox::activated, this,
          [this](int index) { MirrorStyleListChange(index); });
  onToggle(MirrorFlatGrid, [&v](bool on) {
    v.MirrorFlatGrid = on;
    MirrorFlatGridClick(false);
  });
  connect(PctDecimals, &QSpinBox::valueChanged, this, [this, &v](int value) {
    if (filling_) return;
    v.PctDecimals = value;
    PctDecimalsChange();
  });
  onToggle(ParagraphMarks, [&v](bool on) { v.ParagraphMarks = on; });
  // Only one button of each radio pair is connected. The two share a parent and so exclude each
  // other, and the toggle of one carries the whole choice.
  onToggle(NormEmpty2, [&v](bool on) { v.NormEmpty2 = on; });
  onToggle(LogDictChange, [&v](bool on) { v.LogDictChange = on; });
  onToggle(DisableInternet, [&v](bool on) {
    v.DisableInternet = on;
    // Also sets the program-wide flag that AddRemoveLanguages checks before starting the language
    // resource tool.
    windowSettings().program.InternetDisabled = on;
  });
  onToggle(IsRememberPanelSizes, [&v](bool on) { v.IsRememberPanelSizes = on; });
  onToggle(DisplayStartup, [&v](bool on) { v.DisplayStartup = on; });
  onToggle(CheckUpdates, [&v](bool on) { v.CheckUpdates = on; });
  onToggle(isWindowsTempDir, [&v](bool on) { v.isWindowsTempDir = on; });
  // Both typing and the browse button end here, because setText emits textChanged.
  connect(TempDir, &QLineEdit::textChanged, this, [this, &v](const QString& text) {
    if (!filling_) v.TempDir = text;
  });
  connect(ElGraphicButton1, &QToolButton::clicked, this, [this] { ElGraphicButton1Click(); });
  onToggle(isDebugMode, [&v](bool on) {
    v.isDebugMode = on;
    // An exception from the engine call is swallowed, and the check box and the stored value keep
    // the new state.
    try {
      twCommon_SetDebugModeIsActive(on);
    } catch (const std::exception&) {
      // Without the engine there is no debug mode to switch.
    }
  });
  onToggle(ZeroCells, [&v](bool on) { v.ZeroCells = on; });
  onToggle(ClientDebug, [&v](bool on) {
    v.ClientDebug = on;
    ClientDebugClick(on);
  });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TProgramSettingsDlg::FormActivate() {
  const ProgramSettingsDialogValues& v = windowSettings().dialog;
  // Every setter below emits change signals, and this flag makes the handlers ignore them.
  filling_ = true;
  MirrorStyleList->setCurrentIndex(v.MirrorStyleList);
  MirrorFlatGrid->setChecked(v.MirrorFlatGrid);
  PctDecimals->setValue(v.PctDecimals);
  ParagraphMarks->setChecked(v.ParagraphMarks);
  (v.NormEmpty2 ? NormEmpty2 : NormEmpty1)->setChecked(true);
  LogDictChange->setChecked(v.LogDictChange);
  DisableInternet->setChecked(v.DisableInternet);
  IsRememberPanelSizes->setChecked(v.IsRememberPanelSizes);
  DisplayStartup->setChecked(v.DisplayStartup);
  CheckUpdates->setChecked(v.CheckUpdates);
  (v.isWindowsTempDir ? isWindowsTempDir : isCustomTempDir)->setChecked(true);
  TempDir->setText(v.TempDir);
  isDebugMode->setChecked(v.isDebugMode);
  ZeroCells->setChecked(v.ZeroCells);
  ClientDebug->setChecked(v.ClientDebug);
  filling_ = false;

  // The page color is taken from the active color scheme on each call, so a scheme change shows on
  // the dialog as soon as FormActivate runs again.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, activeColors().page);
  setPalette(palette);
  setAutoFillBackground(true);
}

// Refreshes the controls on every show, which picks up changes made to the values while the dialog
// was hidden.
void TProgramSettingsDlg::showEvent(QShowEvent* event) {
  FormActivate();
  QDialog::showEvent(event);
}

void TProgramSettingsDlg::MirrorStyleListChange(int index) {
  if (filling_) return;
  // The index is stored before the qualified call, which reaches the free function
  // vx::MirrorStyleListChange rather than this member.
  windowSettings().dialog.MirrorStyleList = index;
  try {
    vx::MirrorStyleListChange();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
  }
  // Re-reads the values afterwards, also after a failure, so settings the scheme change altered,
  // and the page color, show at once.
  FormActivate();
}

void TProgramSettingsDlg::ElGraphicButton1Click() {
  BrowseForFolder(TempDir, tr("Temporary folder"));
}

void TProgramSettingsDlg::Button1Click() {
  // Found whatever the letter case of its file name.
  const QDir folder(programFolders().ProgramFolder);
  QString program;
  // The tool's file name is matched case-insensitively against the folder's files; when several
  // match, the last one listed wins.
  for (const QString& name : folder.entryList(QDir::Files)) {
    if (name.compare(QStringLiteral("VXTools.exe"), Qt::CaseInsensitive) == 0)
      program = folder.filePath(name);
  }
  // The tool is started detached with /ICON and the program folder as its working folder. A
  // missing file and a failed start give the same message.
  if (program.isEmpty() ||
      !QProcess::startDetached(program, {QStringLiteral("/ICON")}, folder.path()))
    ShowMessageText(tr("VXTools.exe cannot be started from the program folder."));
}

void BrowseForFolder(QLineEdit* edit, const QString& title) {
  // The chooser opens at the edit's current text. A cancelled choice returns empty and leaves the
  // edit unchanged.
  const QString folder = QFileDialog::getExistingDirectory(edit->window(), title, edit->text());
  if (!folder.isEmpty()) edit->setText(QDir::toNativeSeparators(folder));
}

void Programsettings1Click(TProgramSettingsDlg& dialog) {
  const ProgramSettingsDialogValues& v = windowSettings().dialog;
  // The dialog writes changes through at once, so the previous temporary-folder choice must be
  // captured before exec for StoreProgramSettingsDialog to compare against.
  const bool customBefore = !v.isWindowsTempDir;
  const QString folderBefore = v.TempDir;
  dialog.exec();
  // A failure while storing is shown to the user and not passed on.
  try {
    StoreProgramSettingsDialog(customBefore, folderBefore);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
  }
}

}  // namespace vx
