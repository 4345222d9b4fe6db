/*
 * Implements the "AI Query" window on top of the program's AiHub. The hub owns all state:
 * LoadFromHub copies its lists, temperature and texts into the controls, and the control signals
 * write edits back, with loading_ stopping that echo while loading. The constructor installs the
 * hub's showWindow, hideWindow, closeWindow and refresh hooks and the destructor removes them. OK
 * defers to the hub's OKBtnClick, and every way of cancelling goes through reject to the hub's
 * CancelBtnClick.
 */
#include "ai/AIPromptFrm.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>

#include "ai/AIHub.h"
#include "ai/AIProjectSettingsFrm.h"
#include "ai/AISettings.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

QPlainTextEdit* textBox(QWidget* parent, const char* name) {
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// Stacks a caption over a box, with no margins, as one splitter pane.
QWidget* labelled(QWidget* parent, const QString& caption, QWidget* box) {
  auto* w = new QWidget(parent);
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new QLabel(caption, w));
  l->addWidget(box);
  return w;
}

}  // namespace

TAIPromptDlg::TAIPromptDlg(QWidget* parent) : QDialog(parent), hub_(aiHub()) {
  setObjectName(QStringLiteral("AIPromptDlg"));
  setWindowTitle(tr("AI Query"));
  GroupBox1 = new QGroupBox(tr("Engine setting"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  EngineList = new QComboBox(GroupBox1);
  EngineList->setObjectName(QStringLiteral("EngineList"));
  ModelList = new QComboBox(GroupBox1);
  ModelList->setObjectName(QStringLiteral("ModelList"));
  ModelList->setMaxVisibleItems(20);
  Temperature = new QDoubleSpinBox(GroupBox1);
  Temperature->setObjectName(QStringLiteral("Temperature"));
  Temperature->setRange(0, 2);
  Temperature->setSingleStep(0.1);
  Temperature->setDecimals(2);
  ContextSizeLbl = new QLabel(GroupBox1);
  ContextSizeLbl->setObjectName(QStringLiteral("ContextSizeLbl"));
  SetTimeoutBtn = new QPushButton(tr("Time-out..."), GroupBox1);
  SetTimeoutBtn->setObjectName(QStringLiteral("SetTimeoutBtn"));
  auto* row = new QHBoxLayout(GroupBox1);
  row->addWidget(new QLabel(tr("Engine:"), GroupBox1));
  row->addWidget(EngineList);
  row->addSpacing(8);
  row->addWidget(new QLabel(tr("Model:"), GroupBox1));
  row->addWidget(ModelList);
  row->addSpacing(8);
  row->addWidget(new QLabel(tr("Temperature:"), GroupBox1));
  row->addWidget(Temperature);
  row->addSpacing(10);
  row->addWidget(ContextSizeLbl, 1);
  row->addWidget(SetTimeoutBtn);

  GroupBox2 = new QGroupBox(tr("Query Instruction"), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  SystemTxt = textBox(GroupBox2, "SystemTxt");
  UserTxt = textBox(GroupBox2, "UserTxt");
  DataTxt = textBox(GroupBox2, "DataTxt");
  SystemTxt->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  UserTxt->setLineWrapMode(QPlainTextEdit::NoWrap);
  DataTxt->setLineWrapMode(QPlainTextEdit::NoWrap);
  Splitter = new QSplitter(Qt::Vertical, GroupBox2);
  Splitter->addWidget(labelled(Splitter, tr("System Guidelines:"), SystemTxt));
  Splitter->addWidget(labelled(Splitter, tr("Prompt:"), UserTxt));
  Splitter->addWidget(labelled(Splitter, tr("Data:"), DataTxt));
  (new QVBoxLayout(GroupBox2))->addWidget(Splitter);

  LoadQueryBtn = new QPushButton(tr("Load an AI Query"), this);
  LoadQueryBtn->setObjectName(QStringLiteral("LoadQueryBtn"));
  SaveQueryBtn = new QPushButton(tr("Save the AI query"), this);
  SaveQueryBtn->setObjectName(QStringLiteral("SaveQueryBtn"));
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(tr("Cancel "), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LoadQueryBtn);
  buttons->addWidget(SaveQueryBtn);
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addWidget(GroupBox2, 1);
  layout->addLayout(buttons);

  // The new engine index goes to the hub first, since EngineListChange works from it.
  connect(EngineList, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (loading_) return;
    hub_.EngineIndex = i;
    hub_.EngineListChange();
  });
  connect(ModelList, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (loading_) return;
    hub_.ModelIndex = i;
    DisplayEstimatedToken();
  });
  connect(Temperature, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (!loading_) hub_.Temperature = v;
  });
  // Takes a pointer to one of the hub's QString members, so each text box writes its plain text,
  // with LF line ends, into the matching hub field on every change.
  const auto bind = [this](QPlainTextEdit* box, QString AiHub::*field) {
    connect(box, &QPlainTextEdit::textChanged, this, [this, box, field] {
      if (loading_) return;
      hub_.*field = box->toPlainText();
      DisplayEstimatedToken();
    });
  };
  bind(SystemTxt, &AiHub::SystemTxt);
  bind(UserTxt, &AiHub::UserTxt);
  bind(DataTxt, &AiHub::DataTxt);
  // The time-out dialog is modal; the tooltip is renewed after it closes to show the current
  // value.
  connect(SetTimeoutBtn, &QPushButton::clicked, this, [this] {
    TAITimeOut dialog(this);
    dialog.exec();
    RenewTimeoutHint();
  });
  connect(LoadQueryBtn, &QPushButton::clicked, this, [this] { LoadQueriesClick(); });
  connect(SaveQueryBtn, &QPushButton::clicked, this, [this] { Savequery1Click(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    // The window stays open when the hub's OKBtnClick returns false.
    if (hub_.OKBtnClick()) accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });

  // These hooks capture this, so the destructor clears them.
  hub_.hooks.showWindow = [this] { ShowModal(); };
  // Hidden while the request runs, so the answer window is not under a dead prompt.
  hub_.hooks.hideWindow = [this] { hide(); };
  hub_.hooks.closeWindow = [this] {
    // Only a visible window is closed, with the accepted result, which lets exec in ShowModal
    // return.
    if (isVisible()) done(QDialog::Accepted);
  };
  hub_.hooks.refresh = [this] { LoadFromHub(); };
  RenewTimeoutHint();
}

TAIPromptDlg::~TAIPromptDlg() {
  // Clears the four hooks set in the constructor so the hub cannot call into a destroyed window;
  // the other hooks are left as they are.
  hub_.hooks.showWindow = nullptr;
  hub_.hooks.hideWindow = nullptr;
  hub_.hooks.closeWindow = nullptr;
  hub_.hooks.refresh = nullptr;
}

void TAIPromptDlg::RenewTimeoutHint() {
  SetTimeoutBtn->setToolTip(
      tr("Set how long to wait for a response (currently %1 seconds)").arg(QueryTimeout() / 1000));
}

void TAIPromptDlg::LoadFromHub() {
  // While set, the signals raised by clearing and refilling controls do not write back into the
  // hub.
  loading_ = true;
  EngineList->clear();
  EngineList->addItems(hub_.EngineList);
  EngineList->setCurrentIndex(hub_.EngineIndex);
  ModelList->clear();
  ModelList->addItems(hub_.ModelList);
  ModelList->setCurrentIndex(hub_.ModelIndex);
  Temperature->setValue(hub_.Temperature);
  const auto set = [](QPlainTextEdit* box, const QString& text) {
    // Texts are compared after turning CRLF into LF, so a hub text differing only in line ends,
    // such as "a\r\nb" against a box holding "a\nb", leaves the box alone.
    if (box->toPlainText() != QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
      box->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  };
  set(SystemTxt, hub_.SystemTxt);
  set(UserTxt, hub_.UserTxt);
  set(DataTxt, hub_.DataTxt);
  DataTxt->setReadOnly(!hub_.DataEditable);
  // A read-only data box borrows the group box palette, an editable one the prompt box palette.
  DataTxt->setPalette(hub_.DataEditable ? UserTxt->palette() : GroupBox2->palette());
  loading_ = false;
  // Called after loading_ is cleared so caption and label match the loaded state.
  DisplayEstimatedToken();
}

void TAIPromptDlg::DisplayEstimatedToken() {
  // Hidden windows are skipped; showEvent calls this again once shown.
  if (!isVisible()) return;
  setWindowTitle(hub_.Caption());
  ContextSizeLbl->setText(hub_.Pricing.label);
  // Red when the pricing level is above zero.
  ContextSizeLbl->setStyleSheet(hub_.Pricing.level > 0 ? QStringLiteral("color: red") : QString());
  ContextSizeLbl->setToolTip(hub_.Pricing.hint);
}

void TAIPromptDlg::ApplyLayout() {
  GroupBox1->setVisible(hub_.Layout.engineGroup);
  GroupBox2->setVisible(hub_.Layout.promptGroup);
  if (hub_.Layout.promptGroup) {
    // With the prompt group shown the window is kept at least 420 pixels high and grown to 500;
    // without it, it shrinks to its contents.
    setMinimumHeight(420);
    if (height() < 500) resize(width(), 500);
  } else {
    setMinimumHeight(0);
    adjustSize();
  }
}

void TAIPromptDlg::ShowModal() {
  LoadFromHub();
  ApplyLayout();
  // exec blocks until the window closes, as the showWindow hook requires.
  exec();
}

void TAIPromptDlg::showEvent(QShowEvent* event) {
  RenewTimeoutHint();
  const bool scripts = !hub_.DataScriptMode;
  // Load and save are hidden in data script mode.
  LoadQueryBtn->setVisible(scripts);
  SaveQueryBtn->setVisible(scripts);
  // Only on the first showing, the prompt and data boxes switch from no wrap to wrapping at the
  // box width.
  if (firstActivation_) {
    firstActivation_ = false;
    UserTxt->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    DataTxt->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  }
  QDialog::showEvent(event);
  DisplayEstimatedToken();
}

void TAIPromptDlg::reject() {
  // Overriding reject makes the Cancel button, Escape and closing the window all reach the hub
  // before the dialog closes.
  hub_.CancelBtnClick();
  QDialog::reject();
}

void TAIPromptDlg::LoadQueriesClick() {
  // The scripts folder is the default until a folder is remembered; an empty file name means the
  // choice was dropped.
  if (hub_.QueryFolder.isEmpty()) hub_.QueryFolder = programFolders().AIScriptsFolder;
  const QString file = interaction().chooseOpenFile(tr("Load an AI Query"), hub_.QueryFolder,
                                                    tr("AI Scripts (*.aiscr)"));
  if (file.isEmpty()) return;
  // Errors thrown by LoadQuery are shown as messages and leave the window open.
  try {
    hub_.LoadQuery(file);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TAIPromptDlg::Savequery1Click() {
  if (hub_.QueryFolder.isEmpty()) hub_.QueryFolder = programFolders().AIScriptsFolder;
  const QString file = interaction().chooseSaveFile(tr("Save the AI query"), hub_.QueryFolder,
                                                    tr("AI Scripts (*.aiscr)"));
  if (file.isEmpty()) return;
  try {
    hub_.SaveQuery(file);
    // The folder is remembered, with a trailing slash, only after a successful save; loading does
    // not change it.
    hub_.QueryFolder = QFileInfo(file).absolutePath() + QLatin1Char('/');
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

}  // namespace vx
