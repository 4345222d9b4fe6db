/*
 * Runs geocoding from the "Geographic information" dialog through to its result and failure
 * windows. TGISSelectVarDlg loads and saves the mapping choices and opens TGISGeocodingDlg through
 * OpenGeocoding. That dialog turns its widgets into a GeocodingForm, leaves the button rules to
 * RefreshGeocodingForm and the run to RunGeocoding, then shows TGeocodingResultsDlg. The results
 * window's View button opens TGeocodingErrorDlg with the failure table. The windows share the
 * program-wide hooks, the one reused geocoding dialog held by OpenGeocoding, and
 * LastGeocodingKind, which the run sets before the failure table reads it.
 */
#include "charts/GeocodingFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include "charts/MappingVariables.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "services/MessageFrm.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

// A function-local static gives one hook set for the whole program, built on first use. Every user
// tolerates an empty hook: grid buttons do nothing, OkBtnClick falls back to the HTTP client, and
// an empty mayAddVariables leaves the Geocode button enabled.
GeocodingWindowHooks& geocodingWindowHooks() {
  static GeocodingWindowHooks hooks;
  return hooks;
}

namespace {

const QString kNone = QStringLiteral("<none>");

// Without a valid page colour the widget keeps the palette it inherits.
void takePageColor(QWidget* w) {
  if (MainPageColor().isValid()) w->setPalette(QPalette(MainPageColor()));
}

// Output names: letters, digits and "_", a letter first, upper case.
class OutputNameValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Upper-cases the text in place, so typed lower case appears as upper case. Each character is
  // checked with its position, and one rejected character makes the whole text Invalid, so the
  // edit refuses that keystroke. Intermediate is never returned, so empty text counts as
  // Acceptable. Example: "1ab" becomes "1AB", and '1' at position 0 is rejected.
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    for (int i = 0; i < input.size(); ++i)
      if (!AcceptOutputNameChar(i, input[i])) return Invalid;
    return Acceptable;
  }
};

// An empty name clears the selection, and a name missing from the list also gives -1 through
// findText.
void selectName(QComboBox* box, const QString& name) {
  box->setCurrentIndex(name.isEmpty() ? -1 : box->findText(name));
}

}  // namespace

// --- Failure window -----------------------------------------------------------------------

TGeocodingErrorDlg::TGeocodingErrorDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("GeocodingErrorDlg");
  setWindowTitle(tr("Geocoding Failure"));
  resize(614, 552);
  auto* top = new QHBoxLayout;
  top->addStretch();
  // Buttons go after the stretch in creation order, so the row is right-aligned as Keep, Save,
  // Print, Close.
  auto button = [&](QToolButton*& b, const char* name, const QString& text, const QString& hint) {
    b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    top->addWidget(b);
  };
  button(Keep1, "Keep1", tr("Keep"),
         tr("Append table to report\r\nPress SHIFT key to edit/enter description"));
  button(SaveWordBtn, "SaveWordBtn", tr("Save"), tr("Save word count table to disk"));
  button(PrintWordBtn, "PrintWordBtn", tr("Print"), tr("Print word count table"));
  button(ElGraphicButton1, "ElGraphicButton1", tr("Close"), tr("Close dialog"));
  EGrid = new QTableWidget(this);
  EGrid->setObjectName("EGrid");
  EGrid->setSortingEnabled(true);
  EGrid->verticalHeader()->hide();
  EGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(EGrid);
  const QString title = windowTitle();
  // The title is captured once here; each grid button passes the grid and this title to its hook,
  // and an empty hook makes the click do nothing.
  auto call = [this, title](const auto& hook) {
    if (hook) hook(EGrid, title);
  };
  connect(Keep1, &QToolButton::clicked, this, [call] { call(geocodingWindowHooks().keepGrid); });
  connect(SaveWordBtn, &QToolButton::clicked, this,
          [call] { call(geocodingWindowHooks().saveGrid); });
  connect(PrintWordBtn, &QToolButton::clicked, this,
          [call] { call(geocodingWindowHooks().printGrid); });
  connect(ElGraphicButton1, &QToolButton::clicked, this, &QDialog::accept);
  takePageColor(this);
}

// Sorting is off while filling because a sorted table can move a row as soon as a cell is set, and
// later cells would land in the wrong row. Cells past the heading count are dropped, and short
// rows leave empty cells.
void TGeocodingErrorDlg::Fill(const GeocodingFailureTable& table) {
  EGrid->setSortingEnabled(false);
  EGrid->setColumnCount(int(table.headings.size()));
  EGrid->setHorizontalHeaderLabels(table.headings);
  EGrid->setRowCount(int(table.rows.size()));
  for (int r = 0; r < table.rows.size(); ++r)
    for (int c = 0; c < table.rows[r].size() && c < table.headings.size(); ++c)
      EGrid->setItem(r, c, new QTableWidgetItem(table.rows[r][c]));
  EGrid->resizeColumnsToContents();
  // Adds 8 pixels of padding and caps each column at 500: a 620-pixel column becomes 500, and a
  // 100-pixel one becomes 108.
  for (int c = 0; c < EGrid->columnCount(); ++c)
    EGrid->setColumnWidth(c, std::min(500, EGrid->columnWidth(c) + 8));
  EGrid->resizeRowsToContents();
  EGrid->setSortingEnabled(true);
}

// --- Results window -----------------------------------------------------------------------

TGeocodingResultsDlg::TGeocodingResultsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("GeocodingResultsDlg");
  // The title is a single space, and the tool-window flag keeps the frame small.
  setWindowTitle(QStringLiteral(" "));
  setWindowFlag(Qt::Tool);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("Geocoding completed!"), this), 0, 0, 1, 3);
  Label4 = new QLabel(tr("IP Addresses"), this);
  Label4->setObjectName("Label4");
  grid->addWidget(Label4, 1, 1);
  grid->addWidget(new QLabel(tr("Cases"), this), 1, 2);
  const QString rows[] = {tr("Found:"), tr("Not found:"), tr("Invalid:")};
  // V[1..6] form a 3×2 grid. Row r is found, not found or invalid; column 0 holds item counts
  // under the Label4 caption, and column 1 holds cases. So V1/V2 are found items/cases, V3/V4 not
  // found, and V5/V6 invalid. V[0] is not created here.
  for (int r = 0; r < 3; ++r) {
    grid->addWidget(new QLabel(rows[r], this), r + 2, 0);
    for (int c = 0; c < 2; ++c) {
      QLabel*& v = V[1 + 2 * r + c];
      v = new QLabel(QStringLiteral("0"), this);
      v->setObjectName(QStringLiteral("V%1").arg(1 + 2 * r + c));
      v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid->addWidget(v, r + 2, c + 1);
    }
  }
  ViewBtn = new QPushButton(tr("View"), this);
  ViewBtn->setObjectName("ViewBtn");
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ViewBtn);
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  connect(ViewBtn, &QPushButton::clicked, this, &TGeocodingResultsDlg::ViewBtnClick);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  takePageColor(this);
}

// Case counts come from the run's summary. Item counts are recounted from the result lines, one
// per distinct key, so the two columns differ when several cases share a key.
void TGeocodingResultsDlg::Fill(int foundCases, int notFoundCases, int invalidCases,
                                const QStringList& resultLines, const QStringList& failureLines) {
  V[2]->setText(QString::number(foundCases));
  V[4]->setText(QString::number(notFoundCases));
  V[6]->setText(QString::number(invalidCases));
  int found = 0, notFound = 0, invalid = 0;
  CountGeocodingLines(resultLines, found, notFound, invalid);
  V[1]->setText(QString::number(found));
  V[3]->setText(QString::number(notFound));
  V[5]->setText(QString::number(invalid));
  failures = failureLines;
  // Items without an answer are among the failures without being among the result lines.
  ViewBtn->setEnabled(notFound + invalid > 0 || !failureLines.isEmpty());
}

// The table takes its columns from the request kind of the last run, not from the dialog kind.
// stateChosen is the value OkBtnClick set. The window lives on the stack and is gone when exec
// returns.
void TGeocodingResultsDlg::ViewBtnClick() {
  TGeocodingErrorDlg window(this);
  window.Fill(BuildGeocodingFailureTable(LastGeocodingKind(), stateChosen, failures));
  window.exec();
}

void ShowGeocodingResults(TGeocodingResultsDlg& window, int foundCases, int notFoundCases,
                          int invalidCases, const QStringList& resultLines,
                          const QStringList& failureLines) {
  window.Fill(foundCases, notFoundCases, invalidCases, resultLines, failureLines);
  window.exec();
}

// --- "Geocoding" --------------------------------------------------------------------------

TGISGeocodingDlg::TGISGeocodingDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("GISGeocodingDlg");
  setWindowTitle(tr("Geocoding"));
  GeocodingType = new QComboBox(this);
  GeocodingType->setObjectName("GeocodingType");
  // The list order defines the dialog kinds 0–4 used in GeocodingForm. That order differs from the
  // request kinds, and GeocodingRequestKind maps one to the other.
  GeocodingType->addItems(
      {tr("Postal codes & Countries"), tr("Cities, States/Provinces & Countries"),
       tr("States/Provinces & Countries"), tr("Countries"), tr("IP Addresses")});
  // No kind is selected at first, so the form's kind stays -1 until the user picks one.
  GeocodingType->setCurrentIndex(-1);
  auto* from = new QFormLayout;
  from->addRow(tr("From:"), GeocodingType);

  auto* source = new QGroupBox(tr("Source variable(s):"), this);
  auto* rows = new QGridLayout(source);
  DefaultLbl = new QLabel(tr("Default value:"), source);
  rows->addWidget(DefaultLbl, 0, 2);
  // Lbl/Var pairs take grid rows 1–3 with DefaultLbl above them. Default2 and Default3 sit beside
  // rows 2 and 3, so they belong to Var[1] and Var[2].
  for (int i = 0; i < 3; ++i) {
    Lbl[i] = new QLabel(source);
    Lbl[i]->setObjectName(QStringLiteral("Lbl%1").arg(i + 1));
    Var[i] = new QComboBox(source);
    Var[i]->setObjectName(QStringLiteral("Var%1").arg(i + 1));
    Var[i]->setMaxVisibleItems(30);
    rows->addWidget(Lbl[i], i + 1, 0);
    rows->addWidget(Var[i], i + 1, 1);
  }
  Default2 = new QLineEdit(source);
  Default2->setObjectName("Default2");
  Default3 = new QLineEdit(source);
  Default3->setObjectName("Default3");
  rows->addWidget(Default2, 2, 2);
  rows->addWidget(Default3, 3, 2);

  auto* output = new QGroupBox(tr("Output variables:"), this);
  auto* out = new QFormLayout(output);
  LatitudeVarName = new QLineEdit(QStringLiteral("LATITUDE"), output);
  LatitudeVarName->setObjectName("LatitudeVarName");
  LongitudeVarName = new QLineEdit(QStringLiteral("LONGITUDE"), output);
  LongitudeVarName->setObjectName("LongitudeVarName");
  for (QLineEdit* e : {LatitudeVarName, LongitudeVarName}) {
    // Ten characters at most, checked by the validator as they are typed.
    e->setMaxLength(10);
    e->setValidator(new OutputNameValidator(e));
  }
  out->addRow(tr("Latitude:"), LatitudeVarName);
  out->addRow(tr("Longitude:"), LongitudeVarName);
  isDoNotOverwrite = new QCheckBox(tr("Do not overwrite existing values (if exists)"), output);
  isDoNotOverwrite->setObjectName("isDoNotOverwrite");
  // Starts disabled; RefreshButtons enables it when RefreshGeocodingForm allows.
  isDoNotOverwrite->setEnabled(false);
  out->addRow(isDoNotOverwrite);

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
  layout->addLayout(from);
  layout->addWidget(source);
  layout->addWidget(output);
  layout->addLayout(buttons);

  // Kind changes before Prepare are ignored because the candidate list is not loaded yet; after
  // that, each change refills all three boxes.
  connect(GeocodingType, &QComboBox::currentIndexChanged, this, [this] {
    if (prepared_) ResetTheList();
  });
  for (QComboBox* box : Var)
    connect(box, &QComboBox::currentIndexChanged, this, &TGISGeocodingDlg::RefreshButtons);
  for (QLineEdit* e : {Default2, Default3, LatitudeVarName, LongitudeVarName})
    connect(e, &QLineEdit::textChanged, this, &TGISGeocodingDlg::RefreshButtons);
  connect(OkBtn, &QPushButton::clicked, this, &TGISGeocodingDlg::OkBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The mapping is replaced on every call, but candidates are read and the boxes reset only on the
// first call. On a later opening the widgets keep their previous state, and the new mapping only
// takes effect at the next kind change.
void TGISGeocodingDlg::Prepare(const MappingChoices& mapping) {
  mapping_ = mapping;
  if (!prepared_) {
    candidates_ = GeocodingCandidates();
    prepared_ = true;
    ResetTheList();
  }
}

void TGISGeocodingDlg::showEvent(QShowEvent* event) {
  takePageColor(this);
  QDialog::showEvent(event);
}

void TGISGeocodingDlg::ResetTheList() {
  // The flag stops RefreshButtons from running on each index change that clear, addItems and
  // selectName cause. A single refresh runs at the end.
  refreshing_ = true;
  const int kind = GeocodingType->currentIndex();
  const GeocodingRows rows = GeocodingRowsFor(kind, mapping_, candidates_);
  for (int i = 0; i < 3; ++i) {
    Var[i]->clear();
    Var[i]->addItems(candidates_);
    Lbl[i]->setText(rows.caption[i]);
    selectName(Var[i], rows.preselect[i]);
  }
  // Row 1 is always visible. The "Default value" heading shows with row 2, since both defaults
  // only appear from row 2 on.
  Lbl[1]->setVisible(rows.visible2);
  Var[1]->setVisible(rows.visible2);
  Default2->setVisible(rows.visible2);
  DefaultLbl->setVisible(rows.visible2);
  Lbl[2]->setVisible(rows.visible3);
  Var[2]->setVisible(rows.visible3);
  Default3->setVisible(rows.visible3);
  refreshing_ = false;
  RefreshButtons();
}

GeocodingForm TGISGeocodingDlg::form() const {
  GeocodingForm f;
  f.kind = GeocodingType->currentIndex();
  // A box with no selection gives an empty name, even if its list is not empty.
  for (int i = 0; i < 3; ++i) f.var[i] = Var[i]->currentIndex() >= 0 ? Var[i]->currentText() : "";
  f.default2 = Default2->text();
  f.default3 = Default3->text();
  f.latitude = LatitudeVarName->text();
  f.longitude = LongitudeVarName->text();
  // A checked box counts only while enabled, so a tick left over from an earlier kind is ignored.
  f.doNotOverwrite = isDoNotOverwrite->isEnabled() && isDoNotOverwrite->isChecked();
  return f;
}

void TGISGeocodingDlg::RefreshButtons() {
  // Re-entry guard: clearing a box below emits currentIndexChanged, which is connected back to
  // this method.
  if (refreshing_) return;
  refreshing_ = true;
  GeocodingForm f = form();
  const GeocodingButtons b = RefreshGeocodingForm(f);
  // RefreshGeocodingForm empties a row that repeats an earlier row's variable, and the box is
  // cleared to match. Example: Var1 = CITY and Var2 = CITY leaves var[1] empty, so Var[1] goes to
  // -1. Row 0 has no earlier row and is never cleared.
  for (int i = 1; i < 3; ++i)
    if (f.var[i].isEmpty() && Var[i]->currentIndex() >= 0) Var[i]->setCurrentIndex(-1);
  isDoNotOverwrite->setEnabled(b.doNotOverwriteEnabled);
  OkBtn->setEnabled(b.okEnabled);
  refreshing_ = false;
}

void TGISGeocodingDlg::OkBtnClick() {
  const GeocodingForm f = form();
  auto& hooks = geocodingWindowHooks();
  // A client from the hook takes precedence; otherwise an HTTP client is built from the configured
  // service address and key.
  std::unique_ptr<GeocodingClient> client =
      hooks.makeClient ? hooks.makeClient() : MakeHttpGeocodingClient(ConfiguredGeocodingService());
  // Parented to this dialog's parent so it can be shown while this dialog is hidden. The
  // unique_ptr deletes it when the method returns.
  auto window = std::make_unique<TGeocodingResultsDlg>(parentWidget());
  static const char* const captions[] = {"Postal Codes", "Cities", "States/Provinces", "Countries",
                                         "IP Addresses"};
  if (f.kind >= 0 && f.kind <= 4) window->Label4->setText(tr(captions[f.kind]));
  // Kind 1 is cities, and its second row is the state variable; the failure table then shows city,
  // region and country.
  window->stateChosen = f.kind == 1 && !f.var[1].isEmpty();
  GeocodingSummary summary;
  // The dialog stays hidden and disabled for the whole run. A std::exception from the run is shown
  // as a message and counts as nothing stored.
  hide();
  setEnabled(false);
  bool stored = false;
  try {
    stored = RunGeocoding(f, *client, summary);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  setEnabled(true);
  // Results appear only when something was stored; the dialog then closes. Otherwise it reappears
  // with its choices intact for another try.
  if (stored)
    ShowGeocodingResults(*window, summary.found, summary.notFound, summary.invalid,
                         summary.resultLines, summary.failureLines);
  if (stored)
    accept();
  else
    show();
}

// --- "Geographic information" -------------------------------------------------------------

TGISSelectVarDlg::TGISSelectVarDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("GISSelectVarDlg");
  setWindowTitle(tr("Geographic information"));
  auto box = [this](QComboBox*& b, const char* name) {
    b = new QComboBox(this);
    b->setObjectName(QLatin1String(name));
    b->setMaxVisibleItems(30);
    return b;
  };
  auto edit = [this](QLineEdit*& e, const char* name) {
    e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  auto* visible = new QFormLayout;
  visible->addRow(tr("Latitudes:"), box(LatitudeVar, "LatitudeVar"));
  visible->addRow(tr("Longitudes:"), box(LongitudeVar, "LongitudeVar"));
  visible->addRow(tr("Projected X Coordinates:"), box(XCoordVar, "XCoordVar"));
  visible->addRow(tr("Y Coordinates:"), box(YCoordVar, "YCoordVar"));
  visible->addRow(tr("Projection:"), box(ProjectionList, "ProjectionList"));
  // The location boxes are kept and saved, never shown.
  auto* hidden = new QGroupBox(this);
  auto* loc = new QFormLayout(hidden);
  loc->addRow(tr("Cities:"), box(CityVar, "CityVar"));
  loc->addRow(tr("Default:"), edit(DefaultCity, "DefaultCity"));
  loc->addRow(tr("States/Provinces:"), box(StateVar, "StateVar"));
  loc->addRow(tr("Default:"), edit(DefaultState, "DefaultState"));
  loc->addRow(tr("Postal codes:"), box(ZipVar, "ZipVar"));
  loc->addRow(tr("Countries:"), box(CountryVar, "CountryVar"));
  loc->addRow(tr("Default:"), edit(DefaultCountry, "DefaultCountry"));
  loc->addRow(tr("IP addresses:"), box(IPVar, "IPVar"));
  hidden->hide();

  GeocodeBtn = new QPushButton(tr(" Geocode Variables"), this);
  GeocodeBtn->setObjectName("GeocodeBtn");
  GeocodeBtn->setToolTip(
      tr("Compute latitude and longitude from postal codes, cities, countries, or IP addresses"));
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(GeocodeBtn);
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(visible);
  layout->addWidget(hidden);
  layout->addLayout(buttons);

  // activated fires only on a user's choice, so loading the boxes programmatically never triggers
  // the duplicate check.
  for (QComboBox* b : {CityVar, StateVar, CountryVar, IPVar, ZipVar})
    connect(b, &QComboBox::activated, this, [this, b] { CheckStringVar(b); });
  // The latitude choice is compared against the longitude, X and Y boxes.
  connect(LatitudeVar, &QComboBox::activated, this, [this] { CheckFloatVar(LatitudeVar); });
  for (QComboBox* b : {XCoordVar, YCoordVar})
    connect(b, &QComboBox::currentIndexChanged, this, [this] {
      // loading_ suppresses reloads while LoadMappingVariables refills X and Y; showEvent then
      // calls projectionNeeded once.
      if (!loading_) LoadProjections();
    });
  connect(GeocodeBtn, &QPushButton::clicked, this, &TGISSelectVarDlg::GeocodeBtnClick);
  connect(OkBtn, &QPushButton::clicked, this, [this] {
    // Cancel leaves the stored choices unchanged; only OK writes them.
    SaveMappingVariables();
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TGISSelectVarDlg::showEvent(QShowEvent* event) {
  takePageColor(this);
  // Each show reloads the stored choices, discarding edits that were not saved. Projections load
  // only when both X and Y are chosen and the list is empty.
  LoadMappingVariables();
  const auto& may = geocodingWindowHooks().mayAddVariables;
  GeocodeBtn->setEnabled(!may || may());
  projectionNeeded();
  QDialog::showEvent(event);
}

void TGISSelectVarDlg::LoadMappingVariables() {
  loading_ = true;
  const MappingChoices c = vx::LoadMappingVariables();
  const QStringList strings = MappingLocationBox(), floats = MappingCoordinateBox();
  auto fill = [](QComboBox* b, const QStringList& items, const QString& chosen) {
    b->clear();
    b->addItems(items);
    // A stored name missing from the list gives indexOf -1, which is raised to 0, so the first
    // entry is shown.
    b->setCurrentIndex(std::max(0, int(items.indexOf(chosen))));
  };
  fill(CountryVar, strings, c.country);
  fill(StateVar, strings, c.state);
  fill(CityVar, strings, c.city);
  fill(ZipVar, strings, c.zip);
  fill(IPVar, strings, c.ip);
  fill(LatitudeVar, floats, c.latitude);
  fill(LongitudeVar, floats, c.longitude);
  fill(XCoordVar, floats, c.x);
  fill(YCoordVar, floats, c.y);
  DefaultCity->setText(c.defaultCity);
  DefaultState->setText(c.defaultState);
  DefaultCountry->setText(c.defaultCountry);
  loading_ = false;
}

MappingChoices TGISSelectVarDlg::Choices() const {
  MappingChoices c;
  c.country = CountryVar->currentText();
  c.state = StateVar->currentText();
  c.city = CityVar->currentText();
  c.zip = ZipVar->currentText();
  c.ip = IPVar->currentText();
  c.latitude = LatitudeVar->currentText();
  c.longitude = LongitudeVar->currentText();
  c.x = XCoordVar->currentText();
  c.y = YCoordVar->currentText();
  c.projection = ProjectionList->currentText();
  c.defaultCity = DefaultCity->text();
  c.defaultState = DefaultState->text();
  c.defaultCountry = DefaultCountry->text();
  return c;
}

void TGISSelectVarDlg::SaveMappingVariables() {
  vx::SaveMappingVariables(Choices());
  // Emptying the list makes projectionNeeded reload it at the next show.
  ProjectionList->clear();
}

void TGISSelectVarDlg::projectionNeeded() {
  // Index 0, the first entry, does not count as a chosen variable.
  if (XCoordVar->currentIndex() > 0 && YCoordVar->currentIndex() > 0 &&
      ProjectionList->count() == 0)
    LoadProjections();
}

// The busy cursor is reset on both paths because the catch does not rethrow. If loading throws,
// the old list stays. A current projection not in the list leaves no selection.
void TGISSelectVarDlg::LoadProjections() {
  interaction().setBusyCursor(true);
  try {
    const QStringList list = vx::LoadProjections(ProjectionsFile());
    ProjectionList->clear();
    ProjectionList->addItems(list);
    ProjectionList->setCurrentIndex(list.indexOf(CurrentProjection()));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  interaction().setBusyCursor(false);
}

// The choice is compared with the other four location boxes. On a clash the box falls back to its
// first entry.
void TGISSelectVarDlg::CheckStringVar(QComboBox* box) {
  QStringList others;
  for (QComboBox* b : {CityVar, StateVar, CountryVar, IPVar, ZipVar})
    if (b != box) others << b->currentText();
  if (MappingVariableUsed(box->currentText(), others)) {
    ShowMessageText(tr("Variable already used!"));
    box->setCurrentIndex(0);
  }
}

void TGISSelectVarDlg::CheckFloatVar(QComboBox* box) {
  const QStringList others = {LongitudeVar->currentText(), XCoordVar->currentText(),
                              YCoordVar->currentText()};
  if (MappingVariableUsed(box->currentText(), others)) {
    ShowMessageText(tr("Variable already used!"));
    box->setCurrentIndex(0);
  }
}

void TGISSelectVarDlg::GeocodeBtnClick() {
  if (InternetAccessOff()) {
    ShowMessageText(tr("Internet connection forbidden!"));
    return;
  }
  // Saved first, so that the geocoding dialog preselects what is shown here.
  vx::SaveMappingVariables(Choices());
  OpenGeocoding(this);
  // Reloads lists and choices after the modal geocoding dialog closes, so the boxes reflect what
  // the run may have added, whatever its outcome.
  LoadMappingVariables();
}

// --- The routes ---------------------------------------------------------------------------

bool OpenGeocoding(QWidget* parent) {
  // Checks run in order: Internet access, a configured service (skipped when a client hook is
  // installed), then an open project, which fails without a message.
  if (InternetAccessOff()) {
    ShowMessageText(QObject::tr("Internet connection forbidden!"));
    return false;
  }
  if (!geocodingWindowHooks().makeClient && !ConfiguredGeocodingService().address.isValid()) {
    ShowMessageText(QObject::tr("No geocoding service is set up."));
    return false;
  }
  if (!ProjectIsOpen()) return false;
  // One dialog is reused across calls. The QPointer drops to null if the widget is deleted, and
  // the next call builds a new one with that call's parent.
  static QPointer<TGISGeocodingDlg> dialog;
  if (!dialog) dialog = new TGISGeocodingDlg(parent);
  dialog->Prepare(vx::LoadMappingVariables());
  dialog->exec();
  // True means the dialog was shown, not that anything was stored.
  return true;
}

}  // namespace vx
