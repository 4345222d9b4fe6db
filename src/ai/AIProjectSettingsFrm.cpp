/*
 * Provides two dialogs. The project settings dialog edits the role, data description, response
 * language, prompt-editing choice and a fixed engine and model; SetOptions loads them from
 * AIProjectOptions and OK stores them. The engine combo drives the model list and the "same model"
 * box enables both. The time-out dialog reads and stores the query wait in seconds and mirrors it
 * into QueryTimeout in milliseconds.
 */
#include "ai/AIProjectSettingsFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "ai/AISettings.h"
#include "services/Messages.h"

namespace vx {

TAIProjectSettingsDlg::TAIProjectSettingsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AIProjectSettingsDlg"));
  setWindowTitle(tr("Project AI Settings"));
  GroupBox1 = new QGroupBox(tr("GenAI System Context"), this);
  auto* label1 = new QLabel(
      tr("Generative AI engines perform better when identifying the domain of expertise needed "
         "to answer the question \r\nand the nature of the data being analyzed. To improve "
         "performance, we recommend filling the following \r\ninformation. Leave these fields "
         "blank if you prefer more generic response based on more general knowledge."),
      GroupBox1);
  label1->setWordWrap(true);
  ExpertIn = new QLineEdit(GroupBox1);
  ExpertIn->setObjectName(QStringLiteral("ExpertIn"));
  IsAbout = new QLineEdit(GroupBox1);
  IsAbout->setObjectName(QStringLiteral("IsAbout"));
  auto* g1 = new QGridLayout(GroupBox1);
  g1->addWidget(label1, 0, 0, 1, 2);
  g1->addWidget(new QLabel(tr("Enter the role AI system should take by completing the following "
                              "sentences (in English):"),
                           GroupBox1),
                1, 0, 1, 2);
  g1->addWidget(new QLabel(tr("You are..."), GroupBox1), 2, 0);
  g1->addWidget(ExpertIn, 2, 1);
  g1->addWidget(new QLabel(tr("The data consist of..."), GroupBox1), 3, 0);
  g1->addWidget(IsAbout, 3, 1);

  GroupBox2 = new QGroupBox(tr("Preferences:"), this);
  AlwaysSameModel = new QCheckBox(tr("Always use the same model"), GroupBox2);
  AlwaysSameModel->setObjectName(QStringLiteral("AlwaysSameModel"));
  Label6 = new QLabel(tr("Engine:"), GroupBox2);
  EngineList = new QComboBox(GroupBox2);
  EngineList->setObjectName(QStringLiteral("EngineList"));
  ModelList = new QComboBox(GroupBox2);
  ModelList->setObjectName(QStringLiteral("ModelList"));
  EditPrompt = new QCheckBox(tr("View or edit the system and user prompts"), GroupBox2);
  EditPrompt->setObjectName(QStringLiteral("EditPrompt"));
  AILanguage = new QLineEdit(GroupBox2);
  AILanguage->setObjectName(QStringLiteral("AILanguage"));
  auto* g2 = new QGridLayout(GroupBox2);
  g2->addWidget(AlwaysSameModel, 0, 0, 1, 4);
  g2->addWidget(Label6, 1, 0);
  g2->addWidget(EngineList, 1, 1);
  g2->addWidget(ModelList, 1, 2, 1, 2);
  g2->addWidget(EditPrompt, 2, 0, 1, 4);
  g2->addWidget(new QLabel(tr("Language of the responses:"), GroupBox2), 3, 0);
  g2->addWidget(AILanguage, 3, 1, 1, 2);
  g2->addWidget(new QLabel(tr("(set to English if empty)"), GroupBox2), 3, 3);

  OKbtn = new QPushButton(tr("OK"), this);
  OKbtn->setObjectName(QStringLiteral("OKbtn"));
  BitBtn2 = new QPushButton(tr("Cancel"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKbtn);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addWidget(GroupBox2);
  layout->addLayout(buttons);

  // An engine change refills the model list; clicking the box re-enables or disables the engine
  // and model controls.
  connect(AlwaysSameModel, &QCheckBox::clicked, this, [this] { RefreshButtons(); });
  connect(EngineList, &QComboBox::currentTextChanged, this, [this] { EngineListChange(); });
  connect(OKbtn, &QPushButton::clicked, this, [this] { OKbtnClick(); });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  // Engines, and the first engine's models, are filled before the first RefreshButtons, so those
  // controls start disabled with the box unchecked.
  fillEngines();
  RefreshButtons();
}

void TAIProjectSettingsDlg::fillEngines() {
  // The blocker keeps clear, addItems and setCurrentIndex from each refilling the models; the
  // explicit EngineListChange below does it once. With no engine the index is -1 and the models
  // are asked for an empty engine name.
  const QSignalBlocker block(EngineList);
  EngineList->clear();
  EngineList->addItems(aiEngineSettings().engineNames());
  EngineList->setCurrentIndex(EngineList->count() ? 0 : -1);
  EngineListChange();
}

void TAIProjectSettingsDlg::EngineListChange() {
  // Models come from ModelsForEngine for the current engine text; the first one is selected, and
  // an empty list leaves no selection.
  ModelList->clear();
  ModelList->addItems(ModelsForEngine(EngineList->currentText(), aiEngineSettings().LocalModelList,
                                      ReadModelTable()));
  if (ModelList->count()) ModelList->setCurrentIndex(0);
}

void TAIProjectSettingsDlg::Clear() {
  ExpertIn->clear();
  IsAbout->clear();
  AILanguage->clear();
  AlwaysSameModel->setChecked(false);
  EditPrompt->setChecked(false);
}

void TAIProjectSettingsDlg::SetOptions() {
  // Cleared and refilled first so values of a previous project do not survive when the loaded
  // options are empty.
  Clear();
  fillEngines();
  const AIProjectOptions o = AIProjectOptions::Load();
  ExpertIn->setText(o.Role);
  IsAbout->setText(o.About);
  AlwaysSameModel->setChecked(o.SameModel);
  EditPrompt->setChecked(o.EditPrompt);
  AILanguage->setText(o.Language);
  // The model is stored as engine, tab, model, as in "E\tM": section 0 picks the engine and
  // section 1 the model. An unknown engine keeps the current one, and an unknown model leaves the
  // first model selected.
  if (!o.Model.isEmpty()) {
    const int engine = EngineList->findText(o.Model.section(QLatin1Char('\t'), 0, 0));
    if (engine >= 0) EngineList->setCurrentIndex(engine);
    // Called directly because setCurrentIndex emits no change when the engine is already selected,
    // and the models must match it before the model is searched.
    EngineListChange();
    const int model = ModelList->findText(o.Model.section(QLatin1Char('\t'), 1, 1));
    if (model >= 0) ModelList->setCurrentIndex(model);
  }
  RefreshButtons();
}

void TAIProjectSettingsDlg::RefreshButtons() {
  const bool same = AlwaysSameModel->isChecked();
  // Engine, model and their label are usable only while "Always use the same model" is checked.
  for (QWidget* w : {static_cast<QWidget*>(EngineList), static_cast<QWidget*>(ModelList),
                     static_cast<QWidget*>(Label6)})
    w->setEnabled(same);
}

void TAIProjectSettingsDlg::showEvent(QShowEvent* event) {
  // Runs before the base class so the enabled state is right when the dialog appears.
  RefreshButtons();
  QDialog::showEvent(event);
}

void TAIProjectSettingsDlg::Execute() { exec(); }

void TAIProjectSettingsDlg::SetIfEmpty() {
  // Any filled text or checked box counts as set; an engine and model choice alone does not. The
  // dialog's result is not checked, so the caller goes on either way.
  if (!ExpertIn->text().isEmpty() || !IsAbout->text().isEmpty() || !AILanguage->text().isEmpty() ||
      AlwaysSameModel->isChecked() || EditPrompt->isChecked())
    return;
  ShowMessageText(
      QStringLiteral("No AI option have been set for this project. Please specify "
                     "options for optimal performances."));
  exec();
}

void TAIProjectSettingsDlg::OKbtnClick() {
  AIProjectOptions o;
  o.Role = ExpertIn->text();
  o.About = IsAbout->text();
  o.SameModel = AlwaysSameModel->isChecked();
  // Engine and model are stored even when the box is unchecked, joined by a tab so SetOptions can
  // split them again.
  o.Model = EngineList->currentText() + QLatin1Char('\t') + ModelList->currentText();
  o.EditPrompt = EditPrompt->isChecked();
  o.Language = AILanguage->text();
  o.Store();
  accept();
}

TAITimeOut::TAITimeOut(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AITimeOut"));
  setWindowTitle(tr("Timeout value"));
  TimeOut = new QSpinBox(this);
  TimeOut->setObjectName(QStringLiteral("TimeOut"));
  // Seconds from 30 to 3600; the spin box clamps values outside that range.
  TimeOut->setRange(30, 3600);
  TimeOut->setToolTip(
      tr("Increase this value if you have large or complex requests that need more time."));
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  CancelBtn = new QPushButton(tr("Cancel "), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(tr("Maximum wait time (in seconds):"), this), 0, 0);
  layout->addWidget(TimeOut, 0, 1);
  layout->addWidget(OkBtn, 1, 0);
  layout->addWidget(CancelBtn, 1, 1);
  TimeOut->setValue(ReadAITimeoutSeconds());
  // QueryTimeout holds milliseconds, so a stored 120 seconds becomes 120000, set as soon as the
  // dialog is built.
  QueryTimeout() = TimeOut->value() * 1000;
  connect(OkBtn, &QPushButton::clicked, this, [this] {
    // OK stores the seconds; QueryTimeout itself is not changed here.
    StoreAITimeout(TimeOut->value());
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TAITimeOut::showEvent(QShowEvent* event) {
  // Shows QueryTimeout in seconds, rounded: 90500 ms shows as 91.
  TimeOut->setValue(int(std::lround(QueryTimeout() / 1000.0)));
  QDialog::showEvent(event);
}

}  // namespace vx
