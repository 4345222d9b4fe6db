/*
 * Builds the mapping dialogs: marker generation options, a per-topic placemark editor and the main
 * mapping dialog, plus the ShowMapping and SaveGeocodes routes. The main dialog owns one
 * generation dialog and shares it with the placemark dialog, so generation options chosen in one
 * are read by the other and by OK. On each show after SetSource, the main dialog rebuilds its
 * lists from the project and the source. It then restores choices from the project's MAPPING
 * section. OK saves those choices, retrieves hits through a hook, writes GISTemp.ini and
 * GISTemp.tab to the work folder and starts the map viewer.
 */
#include "charts/GISMappingFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "charts/GeocodingFrm.h"
#include "charts/MappingVariables.h"
#include "charts/Palettes.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "dictionaries/ModelMarkers.h"
#include "services/Folders.h"
#include "services/MessageFrm.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

// A function-local static gives one set of hooks for the run. Empty viewerRunning or startViewer
// hooks fall back to local code; an empty retrieve hook makes OK fail.
MappingWindowHooks& mappingWindowHooks() {
  static MappingWindowHooks hooks;
  return hooks;
}

namespace {

const QString kSection = QStringLiteral("MAPPING");

// Reads /proc/<pid>/comm for every directory under /proc and compares the trimmed text exactly
// with the name. Entries without a readable comm are skipped, and where /proc is missing the
// answer is false.
bool processRunning(const QString& name) {
  QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    QFile comm(it.next() + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name)
      return true;
  }
  return false;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  // QSaveFile replaces the target only on commit, so a failed open, short write or failed commit
  // leaves any earlier file in place and throws with the path; callers catch std::exception.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
    throw std::runtime_error(("Cannot write " + path.toStdString()).c_str());
}

QStringList checkedOf(const QListWidget* list) {
  // Texts of checked items, in list order.
  QStringList names;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) names << list->item(i)->text();
  return names;
}

void selectText(QComboBox* box, const QString& text) {
  const int at = box->findText(text);
  // A text that is not listed, an empty one included, selects the first entry.
  box->setCurrentIndex(at >= 0 ? at : 0);
}

}  // namespace

// --- "Automatic Generation" ----------------------------------------------------------------

TGISGenerateMarkersDlg::TGISGenerateMarkersDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("GISGenerateMarkersDlg");
  setWindowTitle(tr("Automatic Generation"));
  auto* form = new QFormLayout;
  auto* orders = new QVBoxLayout;
  const QString texts[] = {tr("Symbols && Colors"), tr("Symbols first"), tr("Colors first")};
  for (int i = 0; i < 3; ++i) {
    Order[i] = new QRadioButton(texts[i], this);
    // Named Order1 to Order3 to match the stored order values 1 to 3.
    Order[i]->setObjectName(QStringLiteral("Order%1").arg(i + 1));
    orders->addWidget(Order[i]);
  }
  form->addRow(tr("Generate:"), orders);
  ColorPalette = new QComboBox(this);
  ColorPalette->setObjectName("ColorPalette");
  ColorPalette->addItems(MarkerPaletteNames());
  form->addRow(tr("Color palette:"), ColorPalette);
  MarkerSize = new QSpinBox(this);
  MarkerSize->setObjectName("MarkerSize");
  MarkerSize->setRange(4, 32);
  form->addRow(tr("Marker size:"), MarkerSize);
  isOutline = new QCheckBox(tr("Outline:"), this);
  isOutline->setObjectName("isOutline");
  OutlineColor = new QComboBox(this);
  OutlineColor->setObjectName("OutlineColor");
  // Windows colour numbers: black, grey, silver, white, red, blue.
  const std::pair<const char*, int> colors[] = {{"Black", 0},         {"Gray", 8421504},
                                                {"Silver", 12632256}, {"White", 16777215},
                                                {"Red", 255},         {"Blue", 16711680}};
  // The colour number rides as item data; Options reads it back with currentData.
  for (const auto& c : colors) OutlineColor->addItem(tr(c.first), c.second);
  form->addRow(isOutline, OutlineColor);
  isOverwrite = new QCheckBox(tr("Overwrite existing symbols"), this);
  isOverwrite->setObjectName("isOverwrite");
  form->addRow(isOverwrite);
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName("OkBtn");
  CancelBtn = new QPushButton(tr(" Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  // OK stores the options before closing; Cancel stores nothing, but the widgets keep whatever was
  // set while the dialog object lives.
  connect(OkBtn, &QPushButton::clicked, this, [this] {
    SaveMarkerOptions(Options());
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // The controls start from the saved options.
  load(LoadMarkerOptions());
}

void TGISGenerateMarkersDlg::load(const MarkerOptions& o) {
  // Stored orders outside 1..3 are clamped: 0 checks the first button and 7 the third.
  Order[std::clamp(o.order, 1, 3) - 1]->setChecked(true);
  selectText(ColorPalette, o.palette);
  MarkerSize->setValue(o.size);
  isOutline->setChecked(o.outline);
  // A colour number not in the list falls back to the first entry, black.
  const int at = OutlineColor->findData(o.outlineColor);
  OutlineColor->setCurrentIndex(at >= 0 ? at : 0);
  isOverwrite->setChecked(o.overwrite);
}

MarkerOptions TGISGenerateMarkersDlg::Options() const {
  MarkerOptions o;
  // With neither the second nor the third button checked, the order is 1.
  o.order = Order[1]->isChecked() ? 2 : Order[2]->isChecked() ? 3 : 1;
  o.palette = ColorPalette->currentText();
  o.size = MarkerSize->value();
  o.outline = isOutline->isChecked();
  o.outlineColor = OutlineColor->currentData().toInt();
  o.overwrite = isOverwrite->isChecked();
  return o;
}

// With show false, the current controls are used without asking. The markers that GenerateMarkers
// returns for n are appended, so whatever target already holds stays in front.
bool TGISGenerateMarkersDlg::Generate(int n, QStringList& target, bool show) {
  if (show && exec() != QDialog::Accepted) return false;
  target << GenerateMarkers(n, Options());
  return true;
}

// --- "Placemark" ----------------------------------------------------------------------------

namespace {

// Windows colour numbers (red in the low byte).
const std::pair<const char*, int> kMarkerColors[] = {
    {"Black", 0},         {"Maroon", 128},       {"Green", 32768},   {"Olive", 32896},
    {"Navy", 8388608},    {"Purple", 8388736},   {"Teal", 8421376},  {"Gray", 8421504},
    {"Silver", 12632256}, {"Red", 255},          {"Lime", 65280},    {"Yellow", 65535},
    {"Blue", 16711680},   {"Fuchsia", 16711935}, {"Aqua", 16776960}, {"White", 16777215}};

void fillColors(QComboBox* box) {
  // Names are translated in the placemark dialog's context, so both colour boxes share those
  // translations.
  for (const auto& c : kMarkerColors)
    box->addItem(QCoreApplication::translate("TGISPlaceMarkDlg", c.first), c.second);
}

// A value not in the list is added as its number and selected, so a stored colour such as 4210752
// is still shown and kept when the marker is written back.
void selectData(QComboBox* box, int value) {
  int i = box->findData(value);
  if (i < 0) {
    box->addItem(QString::number(value), value);
    i = box->count() - 1;
  }
  box->setCurrentIndex(i);
}

}  // namespace

TGISPlaceMarkDlg::TGISPlaceMarkDlg(const QStringList& topics, const QMap<QString, QString>& stored,
                                   TGISGenerateMarkersDlg* generator, QWidget* parent)
    : QDialog(parent), generator_(generator) {
  setObjectName("GISPlaceMarkDlg");
  setWindowTitle(tr("Placemark"));
  // One row per topic. Column 0 holds the topic and column 1 its marker text, which is the
  // dialog's only store of markers.
  CatList = new QTableWidget(int(topics.size()), 2, this);
  CatList->setObjectName("CatList");
  CatList->horizontalHeader()->hide();
  CatList->verticalHeader()->hide();
  CatList->setSelectionBehavior(QAbstractItemView::SelectRows);
  CatList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Only stored markers are looked up here, with no generated ones; rows past the returned list
  // get an empty marker.
  const QStringList markers = MarkersForTopics(topics, {}, stored);
  for (int r = 0; r < topics.size(); ++r) {
    CatList->setItem(r, 0, new QTableWidgetItem(topics[r]));
    CatList->setItem(r, 1, new QTableWidgetItem);
    setMarker(r, markers.value(r));
  }
  SymbolList = new QComboBox(this);
  SymbolList->setObjectName("SymbolList");
  SymbolList->addItems(MarkerSymbolNames());
  // Starting controls are the second symbol, red fill, size 6 and a grey outline; they stay until
  // a row with a full marker is selected.
  SymbolList->setCurrentIndex(1);
  ColorListBox = new QComboBox(this);
  ColorListBox->setObjectName("ColorListBox");
  fillColors(ColorListBox);
  selectData(ColorListBox, 255);
  SizeSpin = new QSpinBox(this);
  SizeSpin->setObjectName("SizeSpin");
  SizeSpin->setRange(4, 32);
  SizeSpin->setValue(6);
  isOutline = new QCheckBox(tr("Outline:"), this);
  isOutline->setObjectName("isOutline");
  ColorListBox2 = new QComboBox(this);
  ColorListBox2->setObjectName("ColorListBox2");
  fillColors(ColorListBox2);
  selectData(ColorListBox2, 8421504);
  GenerateBtn = new QPushButton(tr("Generate"), this);
  GenerateBtn->setObjectName("GenerateBtn");
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName("OkBtn");
  CancelBtn = new QPushButton(tr(" Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  auto* form = new QFormLayout;
  form->addRow(tr("Symbol:"), SymbolList);
  form->addRow(tr("Fill:"), ColorListBox);
  form->addRow(tr("Size:"), SizeSpin);
  form->addRow(isOutline, ColorListBox2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(GenerateBtn);
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(CatList, 1);
  row->addLayout(form);
  layout->addLayout(row);
  layout->addLayout(buttons);
  // Selecting rows loads the controls from the first selected item's row.
  connect(CatList, &QTableWidget::itemSelectionChanged, this, [this] {
    const QList<QTableWidgetItem*> items = CatList->selectedItems();
    if (!items.isEmpty()) showRow(items.first()->row());
  });
  // Any control change writes the marker built from all controls to every selected row.
  connect(SymbolList, &QComboBox::currentIndexChanged, this, [this] { applyControls(); });
  connect(ColorListBox, &QComboBox::currentIndexChanged, this, [this] { applyControls(); });
  connect(SizeSpin, &QSpinBox::valueChanged, this, [this] { applyControls(); });
  connect(isOutline, &QCheckBox::toggled, this, [this] { applyControls(); });
  connect(ColorListBox2, &QComboBox::currentIndexChanged, this, [this] { applyControls(); });
  connect(GenerateBtn, &QPushButton::clicked, this, [this] { GenerateClick(); });
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Selecting the first row fills the controls with the first topic's marker.
  if (!topics.isEmpty()) CatList->selectRow(0);
}

void TGISPlaceMarkDlg::setMarker(int row, const QString& marker) {
  CatList->item(row, 1)->setText(marker);
  // The marker's third TAB field is the size. Rows grow for sizes above 18, for example size 24
  // gives height 26, and are never shrunk back.
  const int size = marker.section(u'\t', 2, 2).toInt();
  if (size > 18) CatList->setRowHeight(row, size + 2);
}

void TGISPlaceMarkDlg::showRow(int row) {
  // Fields are symbol, fill, size, outline colour and outline flag "1". An empty or short marker
  // leaves the controls unchanged.
  const QStringList parts = CatList->item(row, 1)->text().split(u'\t');
  if (parts.size() < 5) return;
  // Each setter below emits a change signal; without showing_, applyControls would write a
  // half-updated marker back to every selected row.
  showing_ = true;
  SymbolList->setCurrentIndex(std::clamp(parts[0].toInt(), 0, SymbolList->count() - 1));
  selectData(ColorListBox, parts[1].toInt());
  SizeSpin->setValue(parts[2].toInt());
  selectData(ColorListBox2, parts[3].toInt());
  isOutline->setChecked(parts[4] == u"1");
  showing_ = false;
}

void TGISPlaceMarkDlg::applyControls() {
  if (showing_) return;
  const QString marker =
      MarkerValue(SymbolList->currentIndex(), ColorListBox->currentData().toInt(),
                  SizeSpin->value(), ColorListBox2->currentData().toInt(), isOutline->isChecked());
  // selectedItems returns both cells of a row, so rows are de-duplicated before writing.
  QList<int> rows;
  for (const QTableWidgetItem* item : CatList->selectedItems())
    if (!rows.contains(item->row())) rows << item->row();
  for (int r : rows) setMarker(r, marker);
}

void TGISPlaceMarkDlg::GenerateClick() {
  if (!generator_) return;
  QStringList generated;
  // Shows the shared generation dialog and asks for one marker per row; Cancel changes nothing.
  if (!generator_->Generate(CatList->rowCount(), generated, true)) return;
  const bool overwrite = generator_->isOverwrite->isChecked();
  for (int r = 0; r < CatList->rowCount(); ++r)
    if (overwrite || CatList->item(r, 1)->text().isEmpty()) setMarker(r, generated.value(r));
  const QList<QTableWidgetItem*> items = CatList->selectedItems();
  if (!items.isEmpty()) showRow(items.first()->row());
}

// Rows with an empty marker are left out. Two rows with the same topic text keep the later row's
// marker, since insert replaces the value.
QMap<QString, QString> TGISPlaceMarkDlg::Markers() const {
  QMap<QString, QString> out;
  for (int r = 0; r < CatList->rowCount(); ++r)
    if (!CatList->item(r, 1)->text().isEmpty())
      out.insert(CatList->item(r, 0)->text(), CatList->item(r, 1)->text());
  return out;
}

// --- "Mapping" -----------------------------------------------------------------------------

TGISMappingDlg::TGISMappingDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("GISMappingDlg");
  setWindowTitle(tr("Mapping"));
  setSizeGripEnabled(true);
  auto* data = new QGroupBox(tr("Mapping Data"), this);
  auto* form = new QFormLayout(data);
  KeywordList = new QListWidget(data);
  KeywordList->setObjectName("KeywordList");
  VarList = new QListWidget(data);
  VarList->setObjectName("VarList");
  form->addRow(tr("Topics to map:"), KeywordList);
  form->addRow(tr("Additional variables:"), VarList);
  CoordinateList = new QComboBox(data);
  CoordinateList->setObjectName("CoordinateList");
  SetupBtn = new QPushButton(tr("Setup"), data);
  SetupBtn->setObjectName("SetupBtn");
  auto* coordinates = new QHBoxLayout;
  coordinates->addWidget(CoordinateList, 1);
  coordinates->addWidget(SetupBtn);
  form->addRow(tr("Geographic Coordinates:"), coordinates);
  BaseMapList = new QComboBox(data);
  BaseMapList->setObjectName("BaseMapList");
  ShapefileList = new QComboBox(data);
  ShapefileList->setObjectName("ShapefileList");
  for (QComboBox* b : {CoordinateList, BaseMapList, ShapefileList}) b->setMaxVisibleItems(30);
  form->addRow(tr("Base map:"), BaseMapList);
  form->addRow(tr("Shapefile:"), ShapefileList);

  MarkerGroup = new QGroupBox(tr("Markers Setup"), this);
  MarkerGroup->setObjectName("MarkerGroup");
  auto* markers = new QHBoxLayout(MarkerGroup);
  AssignBtn = new QPushButton(tr("Assign Manually..."), MarkerGroup);
  AssignBtn->setObjectName("AssignBtn");
  GenerateBtn = new QPushButton(tr("Generate automatically..."), MarkerGroup);
  GenerateBtn->setObjectName("GenerateBtn");
  markers->addWidget(AssignBtn);
  markers->addWidget(GenerateBtn);

  auto* content = new QGroupBox(tr("Placemark Content"), this);
  auto* c = new QVBoxLayout(content);
  auto box = [&](QCheckBox*& b, const char* name, const QString& text) {
    b = new QCheckBox(text, content);
    b->setObjectName(QLatin1String(name));
    c->addWidget(b);
  };
  box(isCaseDesc, "isCaseDesc", tr("Case descriptor"));
  box(isTopicName, "isTopicName", tr("Topic name"));
  // Hidden, yet still loaded, saved and passed to the map description.
  isTopicName->hide();
  box(isAdditionalVar, "isAdditionalVar", tr("Values of additional variables"));
  box(isDocVar, "isDocVar", tr("Document Variable"));
  box(isTextSegment, "isTextSegment", tr("Text segment:"));
  isSentence = new QRadioButton(tr("Sentence"), content);
  isSentence->setObjectName("isSentence");
  isParagraph = new QRadioButton(tr("Paragraph"), content);
  isParagraph->setObjectName("isParagraph");
  auto* units = new QHBoxLayout;
  units->addSpacing(20);
  units->addWidget(isSentence);
  units->addWidget(isParagraph);
  c->addLayout(units);
  box(isAggregateCase, "isAggregateCase", tr("Aggregate text segments by case"));

  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton(tr(" Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(data);
  layout->addWidget(MarkerGroup);
  layout->addWidget(content);
  layout->addLayout(buttons);

  // A child of this dialog, so it lives as long as the dialog and keeps its controls' state
  // between uses.
  Generator = new TGISGenerateMarkersDlg(this);

  connect(KeywordList, &QListWidget::itemChanged, this, &TGISMappingDlg::RefreshButtons);
  connect(CoordinateList, &QComboBox::currentIndexChanged, this, &TGISMappingDlg::RefreshButtons);
  connect(SetupBtn, &QPushButton::clicked, this, &TGISMappingDlg::SetupBtnClick);
  // activated fires only on a user's choice, so the setCurrentIndex calls in this file never start
  // an import.
  connect(BaseMapList, &QComboBox::activated, this, &TGISMappingDlg::BaseMapListChange);
  connect(ShapefileList, &QComboBox::activated, this, [this] {
    if (ShapefileList->currentText() == u"Other...") ImportShapefile();
  });
  connect(GenerateBtn, &QPushButton::clicked, this, &TGISMappingDlg::GenerateBtnClick);
  connect(AssignBtn, &QPushButton::clicked, this, &TGISMappingDlg::AssignBtnClick);
  connect(OkBtn, &QPushButton::clicked, this, [this] {
    if (OkBtnClick()) accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // These two lists are filled once here and again only after an import.
  FillBaseMapList();
  FillShapefileList();
}

void TGISMappingDlg::SetSource(const MappingSource& source) {
  // Lists are rebuilt on the next show, not now.
  source_ = source;
  reload_ = true;
}

void TGISMappingDlg::showEvent(QShowEvent* event) {
  if (MainPageColor().isValid()) setPalette(QPalette(MainPageColor()));
  // reload runs only when SetSource was called since the last show.
  if (reload_) reload();
  RefreshButtons();
  QDialog::showEvent(event);
}

void TGISMappingDlg::reload() {
  // Setting check states and coordinate entries emits itemChanged and currentIndexChanged;
  // filling_ keeps RefreshButtons quiet until the lists are complete.
  filling_ = true;
  mapping_ = vx::LoadMappingVariables();
  VarList->clear();
  TDM& dm = DM();
  if (ProjectIsOpen()) {
    for (int i = 0; i < dm.GetFieldCount(); ++i) {
      const QString name = dm.GetFieldName(i);
      const int type = dm.GetFieldTypeByIndex(i);
      // The R3C_N0 field, compared without case, and memo, blob and graphic fields are never
      // offered.
      if (name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0 || type == ftMemo ||
          type == ftBlob || type == ftGraphic)
        continue;
      auto* item = new QListWidgetItem(name, VarList);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // The crosstab's crossed variable is checked wherever it stands in the list.
      item->setCheckState(source_.code == 2 && name == source_.crossedVariable ? Qt::Checked
                                                                               : Qt::Unchecked);
    }
  }
  KeywordList->clear();
  for (int i = 0; i < source_.topics.size(); ++i) {
    QString topic = source_.topics[i];
    // For source code 4, spaces in topics become underscores and every topic starts checked;
    // otherwise checks come from source_.checked by index, and missing entries are unchecked.
    if (source_.code == 4) topic.replace(u' ', u'_');
    auto* item = new QListWidgetItem(topic, KeywordList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const bool checked = source_.code == 4 || source_.checked.value(i);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
  reload_ = false;
  // The coordinate list needs the freshly loaded mapping_; LoadOptions then overrides selections
  // with the saved MAPPING values.
  FillCoordinateList();
  LoadOptions();
  if (firstActivation_) {
    // Older projects keep these choices under "GIS Mapping"; read once per run, never written.
    firstActivation_ = false;
    // Applied after LoadOptions, so on the first show these old values win. The check boxes change
    // only when the old "Case descriptor" key is present.
    const QString old = QStringLiteral("GIS Mapping");
    const QString coordinates = ReadProjectString(old, QStringLiteral("Coordinates"));
    if (!coordinates.isEmpty()) selectText(CoordinateList, coordinates);
    const QString basemap = ReadProjectString(old, QStringLiteral("Basemap"));
    if (!basemap.isEmpty()) selectText(BaseMapList, basemap);
    const QString shapefile = ReadProjectString(old, QStringLiteral("Shapefile"));
    if (!shapefile.isEmpty()) selectText(ShapefileList, shapefile);
    if (!ReadProjectString(old, QStringLiteral("Case descriptor")).isEmpty()) {
      isCaseDesc->setChecked(ReadProjectBool(old, QStringLiteral("Case descriptor"), true));
      isTopicName->setChecked(ReadProjectBool(old, QStringLiteral("Topic Name"), true));
      isAdditionalVar->setChecked(
          ReadProjectBool(old, QStringLiteral("Additional Variables"), true));
      isDocVar->setChecked(ReadProjectBool(old, QStringLiteral("Document variable"), false));
      isTextSegment->setChecked(ReadProjectBool(old, QStringLiteral("Text Segment"), true));
      const bool sentence = ReadProjectBool(old, QStringLiteral("Sentence"), true);
      isSentence->setChecked(sentence);
      isParagraph->setChecked(!sentence);
      isAggregateCase->setChecked(ReadProjectBool(old, QStringLiteral("Aggregate case"), true));
    }
  }
  filling_ = false;
}

void TGISMappingDlg::FillCoordinateList() {
  const QString previous = CoordinateList->currentText();
  CoordinateList->clear();
  CoordinateList->addItems(CoordinateKinds(mapping_));
  const int at = CoordinateList->findText(previous);
  // The previous kind is kept only when found past index 0. Otherwise the last entry is selected,
  // for example on the first fill or when the kind is gone.
  CoordinateList->setCurrentIndex(at > 0 ? at : CoordinateList->count() - 1);
}

void TGISMappingDlg::FillBaseMapList() {
  BaseMapList->clear();
  BaseMapList->addItems(BaseMapEntries(programFolders().GISFolder, InternetAccessOff()));
}

void TGISMappingDlg::FillShapefileList() {
  ShapefileList->clear();
  ShapefileList->addItems(ShapefileEntries(programFolders().GISFolder));
}

void TGISMappingDlg::RefreshButtons() {
  if (filling_) return;
  // Marker buttons need at least one checked topic.
  const bool topics = !CheckedTopics().isEmpty();
  MarkerGroup->setEnabled(topics);
  GenerateBtn->setEnabled(topics);
  // Hand-placed markers are kept with the categorization model.
  AssignBtn->setEnabled(topics && QFileInfo(programState().CurrentModelFile).isFile());
  // Index 0 of the coordinate list never enables OK.
  OkBtn->setEnabled(CoordinateList->currentIndex() > 0);
}

QStringList TGISMappingDlg::CheckedTopics() const { return checkedOf(KeywordList); }
QStringList TGISMappingDlg::CheckedVariables() const { return checkedOf(VarList); }

void TGISMappingDlg::LoadOptions() {
  auto text = [](const char* key) { return ReadProjectString(kSection, QLatin1String(key)); };
  // A missing base map or shapefile key selects the first entry. The coordinate kind is changed
  // only when one was stored.
  selectText(BaseMapList, text("BASE MAP"));
  selectText(ShapefileList, text("VECTOR FILE"));
  const QString coordinates = text("COORDINATE LIST");
  if (!coordinates.isEmpty()) selectText(CoordinateList, coordinates);
  auto flag = [](const char* key, bool d) {
    return ReadProjectBool(kSection, QLatin1String(key), d);
  };
  isCaseDesc->setChecked(flag("CASE DESCRIPTOR", true));
  isTopicName->setChecked(flag("TOPIC NAME", true));
  isAdditionalVar->setChecked(flag("ADDITIONAL VARIABLES", true));
  isDocVar->setChecked(flag("DOCUMENT VARIABLE", false));
  isTextSegment->setChecked(flag("TEXT SEGMENT", true));
  isAggregateCase->setChecked(flag("AGGREGATE", true));
  // Defaults favour paragraphs over sentences.
  isSentence->setChecked(flag("SENTENCES", false));
  isParagraph->setChecked(flag("PARAGRAPHS", true));
}

void TGISMappingDlg::SaveOptions() {
  WriteProjectString(kSection, QStringLiteral("BASE MAP"), BaseMapList->currentText());
  WriteProjectString(kSection, QStringLiteral("VECTOR FILE"), ShapefileList->currentText());
  WriteProjectString(kSection, QStringLiteral("COORDINATE LIST"), CoordinateList->currentText());
  WriteProjectBool(kSection, QStringLiteral("CASE DESCRIPTOR"), isCaseDesc->isChecked());
  WriteProjectBool(kSection, QStringLiteral("TOPIC NAME"), isTopicName->isChecked());
  WriteProjectBool(kSection, QStringLiteral("ADDITIONAL VARIABLES"), isAdditionalVar->isChecked());
  WriteProjectBool(kSection, QStringLiteral("DOCUMENT VARIABLE"), isDocVar->isChecked());
  WriteProjectBool(kSection, QStringLiteral("TEXT SEGMENT"), isTextSegment->isChecked());
  WriteProjectBool(kSection, QStringLiteral("AGGREGATE"), isAggregateCase->isChecked());
  WriteProjectBool(kSection, QStringLiteral("SENTENCES"), isSentence->isChecked());
  WriteProjectBool(kSection, QStringLiteral("PARAGRAPHS"), isParagraph->isChecked());
}

void TGISMappingDlg::SetupBtnClick() {
  // Whatever the dialog's result, the mapping variables are reloaded and the coordinate list
  // rebuilt, keeping the earlier kind if it is still listed.
  TGISSelectVarDlg dialog(this);
  dialog.exec();
  mapping_ = vx::LoadMappingVariables();
  FillCoordinateList();
  RefreshButtons();
}

void TGISMappingDlg::AssignBtnClick() {
  const QString modelFile = programState().CurrentModelFile;
  if (!QFileInfo(modelFile).isFile()) return;
  // Stored markers cover more topics than the checked ones. Edited markers are merged into them,
  // so markers of topics not shown survive the write.
  QMap<QString, QString> stored = ReadModelMarkers(modelFile);
  TGISPlaceMarkDlg dialog(CheckedTopics(), stored, Generator, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const QMap<QString, QString> chosen = dialog.Markers();
  for (auto it = chosen.begin(); it != chosen.end(); ++it) stored.insert(it.key(), it.value());
  try {
    WriteModelMarkers(modelFile, stored);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TGISMappingDlg::GenerateBtnClick() {
  QStringList markers;
  // The generated list is dropped. What remains is the options that OK in the generation dialog
  // saved, which OkBtnClick reads through Generator->Options().
  Generator->Generate(int(CheckedTopics().size()), markers, true);
}

void TGISMappingDlg::BaseMapListChange() {
  // Only the "Other..." entry starts a raster import.
  if (BaseMapList->currentText() != u"Other...") return;
  const QString file = interaction().chooseOpenFile(
      tr("Raster file"), QString(),
      QStringLiteral("All Pixel Files|*.bil;*.bmp;*.ddf;*.dem;*.ecw;*.gif;*.img;*.jp2;*.jpeg;"
                     "*.jpg;*.png;*.psi;*.sid;*.tif;*.tiff;*.toc"));
  if (file.isEmpty()) {
    BaseMapList->setCurrentIndex(0);
    return;
  }
  // A raster without a world file cannot be placed, so the list goes back to the first entry.
  if (FindWorldFile(file).isEmpty()) {
    ShowMessageText(tr("Cannot import raster files with no georeference information!"));
    BaseMapList->setCurrentIndex(0);
    return;
  }
  try {
    // Yes imports the file into the GIS folder; No only lists its path in rasters.lst there.
    // Either failure is shown and the list is still refilled.
    if (AskYesNo(tr("Do you want to move this file to the Tarnwick GIS resource folder?")))
      ImportRaster(file, programFolders().GISFolder, true);
    else
      AddResourceListEntry(programFolders().GISFolder + QStringLiteral("rasters.lst"), file);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  FillBaseMapList();
  // After the refill, the entry just before the last one is selected.
  BaseMapList->setCurrentIndex(BaseMapList->count() - 2);
}

void TGISMappingDlg::ImportShapefile() {
  const QString file = interaction().chooseOpenFile(tr("Shapefile"), QString(),
                                                    QStringLiteral("Shapefile (*.shp)|*.shp"));
  if (file.isEmpty()) {
    ShapefileList->setCurrentIndex(0);
    return;
  }
  try {
    // As for rasters, but listed in vectors.lst and imported as a shapefile.
    if (AskYesNo(tr("Do you want to move this file to the Tarnwick GIS resource folder?")))
      vx::ImportShapefile(file, programFolders().GISFolder, true);
    else
      AddResourceListEntry(programFolders().GISFolder + QStringLiteral("vectors.lst"), file);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  FillShapefileList();
  ShapefileList->setCurrentIndex(ShapefileList->count() - 2);
}

// Returns true when the dialog should close; every false keeps it open with the user's choices.
bool TGISMappingDlg::OkBtnClick() {
  MappingWindowHooks& h = mappingWindowHooks();
  // The running check uses the hook when set, else the /proc scan; a viewer already open stops
  // everything.
  const bool running =
      h.viewerRunning ? h.viewerRunning() : processRunning(QStringLiteral("Mapvista"));
  if (running) {
    ShowMessageText(tr("Mapvista already running!"));
    return false;
  }
  const QString kind = CoordinateList->currentText();
  const int code = CoordinateKindCode(kind);
  // Only coordinate kinds with codes 1 to 4 go on.
  if (code < 1 || code > 4) {
    ShowMessageText(tr("Not available yet!"));
    return false;
  }
  // Options are saved before retrieval, so they are kept even when a later step fails.
  SaveOptions();
  // Unit 0 means no text segment, 2 a sentence and 1 a paragraph.
  const int unit = !isTextSegment->isChecked() ? 0 : isSentence->isChecked() ? 2 : 1;
  MapDescription d;
  d.publicFileName = h.publicFileName ? h.publicFileName() : QString();
  d.topics = CheckedTopics();
  d.coordinateKind = kind;
  d.coordinateFields = CoordinateFields(kind, mapping_);
  d.defaultCity = mapping_.defaultCity.trimmed();
  d.defaultState = mapping_.defaultState.trimmed();
  d.defaultCountry = mapping_.defaultCountry.trimmed();
  d.projection = CurrentProjection();
  // For code 2, a projection must be listed in the projections file and have a numeric code; a
  // file that fails to load counts as not listing it.
  if (code == 2 && !d.projection.isEmpty()) {
    // A projection the list does not hold would leave the viewer guessing: nothing is written.
    bool known = false;
    try {
      known = vx::LoadProjections(ProjectionsFile()).contains(d.projection);
    } catch (const std::exception&) {
    }
    const QString projectionCode = ProjectionCode(d.projection);
    bool numeric = false;
    projectionCode.toInt(&numeric);
    if (!known || !numeric) {
      ShowMessageText(tr("Unknown projection: %1").arg(d.projection));
      return false;
    }
  }
  d.internetOff = InternetAccessOff();
  // The first entry and "Other..." mean no base map. A shapefile must also exist in the GIS folder
  // as name plus .shp.
  if (BaseMapList->currentIndex() > 0 && BaseMapList->currentText() != u"Other...")
    d.baseMap = BaseMapList->currentText();
  const QString shp = ShapefileList->currentText();
  if (ShapefileList->currentIndex() > 0 && shp != u"Other..." &&
      QFileInfo::exists(programFolders().GISFolder + shp + QStringLiteral(".shp")))
    d.vectorFile = shp;
  d.caseDescriptor = isCaseDesc->isChecked();
  d.topicName = isTopicName->isChecked();
  d.additionalVariables = isAdditionalVar->isChecked();
  d.documentVariable = isDocVar->isChecked();
  d.textSegment = isTextSegment->isChecked();
  d.checkedVariables = CheckedVariables();
  // Every listed variable of date or date-time type is marked as a date, checked or not.
  for (int i = 0; i < VarList->count(); ++i) {
    const int type = DM().GetFieldType(VarList->item(i)->text());
    if (type == ftDate || type == ftDateTime) d.dates << VarList->item(i)->text();
  }
  // Markers generated from the current generation options for every topic are passed with the
  // model's stored markers to MarkersForTopics.
  d.markers =
      MarkersForTopics(d.topics, GenerateMarkers(int(d.topics.size()), Generator->Options()),
                       ReadModelMarkers(programState().CurrentModelFile));

  QString variables;
  // Each name is wrapped in semicolons, coordinate fields after checked variables: "a" and "b"
  // give ";a;;b;".
  for (const QString& v : d.checkedVariables + d.coordinateFields) variables += u';' + v + u';';
  HitTable hits;
  // Without a retrieve hook, or when retrieval fails, no files are written.
  if (!h.retrieve || !h.retrieve(d.topics, unit, variables, hits)) return false;
  // The viewer reads the case descriptor from column 3: the frequency column goes.
  const int frequency = int(hits.headings.indexOf(QStringLiteral("Frequency")));
  // The column goes only when found past index 0; from shorter rows nothing is removed.
  if (frequency > 0) {
    hits.headings.removeAt(frequency);
    for (QStringList& row : hits.rows)
      if (row.size() > frequency) row.removeAt(frequency);
  }
  d.hitHeadings = hits.headings;
  const QString folder = programFolders().WorkFolder;
  // Fixed names in the work folder, overwritten on every run.
  IniFile = folder + QStringLiteral("GISTemp.ini");
  TabFile = folder + QStringLiteral("GISTemp.tab");
  try {
    writeBytes(IniFile, BuildMapDescription(d));
    writeBytes(TabFile, BuildMapTable(hits, d.topics, isAggregateCase->isChecked()));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
  const QString viewer = FindMapViewer();
  // Without a viewer the files stay, their paths are shown and the dialog still closes.
  if (viewer.isEmpty()) {
    ShowMessageText(tr("The map viewer Mapvista is not installed. The map files were written:") +
                    QStringLiteral("\r\n") + IniFile + QStringLiteral("\r\n") + TabFile);
    return true;
  }
  // The viewer gets the .ini path as its only argument and the work folder as working directory. A
  // failed start is reported, yet the dialog closes.
  const bool started = h.startViewer ? h.startViewer(viewer, {IniFile}, folder)
                                     : QProcess::startDetached(viewer, {IniFile}, folder);
  if (!started) ShowMessageText(tr("The map viewer could not be started: ") + viewer);
  return true;
}

// --- Routes --------------------------------------------------------------------------------

void ShowMapping(QWidget* parent, const MappingSource& source) {
  // Nothing is shown without an open project.
  if (!ProjectIsOpen()) return;
  // One dialog for the run, created under the first caller's parent. QPointer turns null if the
  // dialog is destroyed, and a new one is then made.
  static QPointer<TGISMappingDlg> dialog;
  if (!dialog) dialog = new TGISMappingDlg(parent);
  // Setting the source before each exec makes the show rebuild the lists.
  dialog->SetSource(source);
  dialog->exec();
}

void SaveGeocodes() {
  const QString file = programFolders().WorkFolder + QStringLiteral("GISTemp.GEO");
  // Runs only when the viewer left GISTemp.GEO in the work folder and the user agrees.
  if (!QFileInfo::exists(file)) return;
  if (!AskYesNo(QObject::tr("Do you want to store the geographic coordinates in your data file?")))
    return;
  // The busy cursor is reset after the save whether it succeeded or threw, since the catch only
  // shows the error.
  interaction().setBusyCursor(true);
  try {
    SaveGeocodesFromFile(file, LoadMappingVariables());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  interaction().setBusyCursor(false);
}

}  // namespace vx
