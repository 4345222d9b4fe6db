/*
 * Implements the three palette dialogs, and each constructor registers its dialog in a
 * function-local static pointer so that ColorPaletteDlg, ClusterPaletteDlg and CustomPaletteDlg
 * reach the single instance. The chart and cluster dialogs map the chosen list item to a palette
 * index and push it at once: to a ChartPaletteTarget, or through the cluster hooks. Both open the
 * custom dialog through their showModal and reapply their choice when it is accepted. The custom
 * dialog keeps all kMaxCustomColors colours in panels_, and NbColors limits how many are shown,
 * saved and applied. Its loading_ flag stops the combo box and spin box signals from starting a
 * load while the code itself changes them. Its modified_ flag drives the prompts to save.
 */
#include "charts/PaletteFrm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "charts/twWordCloudFrm.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// Each holder is null until its dialog is constructed, and is null again once that dialog is
// destroyed.
TColorPaletteDlg*& chartDialog() {
  static TColorPaletteDlg* dialog = nullptr;
  return dialog;
}
TClusterPaletteDlg*& clusterDialog() {
  static TClusterPaletteDlg* dialog = nullptr;
  return dialog;
}
TCustomPaletteDlg*& customDialog() {
  static TCustomPaletteDlg* dialog = nullptr;
  return dialog;
}

// The default for showModal, which tests replace so that they can answer without a window loop.
int execModal(QDialog& dialog) { return dialog.exec(); }

// A swatch is painted through a style sheet that takes the colour's name, such as "#rrggbb".
void palettePaintSwatch(QPushButton* button, TColor color) {
  button->setStyleSheet(QStringLiteral("background-color: %1").arg(ColorOf(color).name()));
}

// Items are added in the order of PaletteListNames, so an item's position is the palette item
// number that the dialogs below use.
QComboBox* paletteList(QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QStringLiteral("ColorPalette"));
  for (const QString& name : PaletteListNames())
    list->addItem(QObject::tr(name.toUtf8().constData()));
  return list;
}

}  // namespace

TColorPaletteDlg* ColorPaletteDlg() { return chartDialog(); }
TClusterPaletteDlg* ClusterPaletteDlg() { return clusterDialog(); }
TCustomPaletteDlg* CustomPaletteDlg() { return customDialog(); }

// --- Preview ---------------------------------------------------------------------------------

PalettePreview::PalettePreview(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Chart1"));
  setMinimumSize(120, 120);
}

void PalettePreview::SetColors(std::vector<TColor> colors) {
  colors_ = std::move(colors);
  update();
}

// Slices are spread evenly around the largest square that fits with a 4-pixel margin on each side,
// starting at twelve o'clock. Qt angles are in sixteenths of a degree. With 5 colours each slice
// spans 5760 / 5 = 1152, which is 72 degrees.
void PalettePreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (colors_.empty()) return;
  p.setRenderHint(QPainter::Antialiasing);
  const int side = std::min(width(), height()) - 8;
  const QRect pie((width() - side) / 2, (height() - side) / 2, side, side);
  const int span = 360 * 16 / static_cast<int>(colors_.size());
  for (size_t i = 0; i < colors_.size(); ++i) {
    p.setBrush(ColorOf(colors_[i]));
    p.setPen(ColorOf(colors_[i]).darker(118));
    p.drawPie(pie, 90 * 16 + static_cast<int>(i) * span, span);
  }
}

// --- Custom palettes -------------------------------------------------------------------------

TCustomPaletteDlg::TCustomPaletteDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CustomPaletteDlg"));
  setWindowTitle(tr("Custom Palette"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  CustomName = new QComboBox(this);
  CustomName->setObjectName(QStringLiteral("CustomName"));
  NbColors = new QSpinBox(this);
  NbColors->setObjectName(QStringLiteral("NbColors"));
  NbColors->setToolTip(tr("Number of colors"));
  NbColors->setRange(1, kMaxCustomColors);
  NbColors->setValue(kMaxCustomColors);
  top->addWidget(new QLabel(tr("Name:"), this));
  top->addWidget(CustomName, 1);
  top->addWidget(new QLabel(tr("Number:"), this));
  top->addWidget(NbColors);
  layout->addLayout(top);
  auto* grid = new QGridLayout;
  // Panels start as the built-in colours. Labels and buttons fill pairs of grid rows, ten per row.
  // Colour 13 (i = 12) has its label at row 2, column 2 and its button at row 3, column 2.
  panels_ = BuiltInCustomColors();
  for (int i = 0; i < kMaxCustomColors; ++i) {
    ColorLabel[size_t(i)] = new QLabel(QString::number(i + 1), this);
    Color[size_t(i)] = new QPushButton(this);
    Color[size_t(i)]->setObjectName(QStringLiteral("Color%1").arg(i + 1));
    Color[size_t(i)]->setFixedSize(28, 22);
    grid->addWidget(ColorLabel[size_t(i)], (i / 10) * 2, i % 10, Qt::AlignCenter);
    grid->addWidget(Color[size_t(i)], (i / 10) * 2 + 1, i % 10);
    connect(Color[size_t(i)], &QPushButton::clicked, this, [this, i] { PanelClick(i); });
  }
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  ApplyBtn = new QPushButton(tr("Apply"), this);
  ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
  NewBtn = new QPushButton(tr("New"), this);
  NewBtn->setObjectName(QStringLiteral("NewBtn"));
  SaveBtn = new QPushButton(tr("Save"), this);
  SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
  DeleteBtn = new QPushButton(tr("Delete"), this);
  DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
  for (QPushButton* b : {ApplyBtn, NewBtn, SaveBtn, DeleteBtn}) buttons->addWidget(b);
  layout->addLayout(buttons);

  // This is the default picker. A cancelled QColorDialog gives an invalid colour, so the result is
  // false and the panel keeps its colour.
  chooseColor = [this](TColor& color) {
    const QColor chosen = QColorDialog::getColor(ColorOf(color), this, tr("Color"));
    if (!chosen.isValid()) return false;
    color = ColorValue(chosen);
    return true;
  };
  // During a programmatic refill or reselection, loading_ is set and the change loads nothing.
  connect(CustomName, &QComboBox::currentIndexChanged, this, [this] {
    if (!loading_) LoadPalette();
  });
  connect(NbColors, &QSpinBox::valueChanged, this, [this] {
    if (!loading_) NbColorsChange();
  });
  connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyClick(); });
  connect(NewBtn, &QPushButton::clicked, this, [this] { NewClick(); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteClick(); });

  // editing_ is given a value first so that it still holds a name if LoadNames throws. LoadNames
  // normally replaces it through LoadPalette.
  editing_ = CurrentCustomPaletteName();
  try {
    LoadNames();
  } catch (const std::exception&) {
    // An unreadable settings file leaves the built-in colours.
  }
  // The colours in the panels, whether loaded or built in, become the custom colours.
  SetCustomColor(PanelColors());
  customDialog() = this;
  connect(this, &QObject::destroyed, [] { customDialog() = nullptr; });
}

// NbColors is held within 1..kMaxCustomColors, so the range never passes the end of panels_.
std::vector<TColor> TCustomPaletteDlg::PanelColors() const {
  return {panels_.begin(), panels_.begin() + NbColors->value()};
}

// Every panel is repainted, but only the first NbColors of them are visible.
void TCustomPaletteDlg::showPanels() {
  for (int i = 0; i < kMaxCustomColors; ++i) {
    const bool shown = i < NbColors->value();
    Color[size_t(i)]->setVisible(shown);
    ColorLabel[size_t(i)]->setVisible(shown);
    palettePaintSwatch(Color[size_t(i)], panels_[size_t(i)]);
  }
}

// When "Custom" is missing, it is written to the settings with the current panels and put first.
// The stored current name is then reselected, or the first item if that name is absent. The refill
// runs under loading_, so LoadPalette runs once, explicitly, at the end.
void TCustomPaletteDlg::LoadNames() {
  const QString current = CurrentCustomPaletteName();
  QStringList names = StoredPaletteNames();
  if (!names.contains(QStringLiteral("Custom"))) {
    SaveCustomPalette(QStringLiteral("Custom"), panels_, NbColors->value());
    names.prepend(QStringLiteral("Custom"));
  }
  loading_ = true;
  CustomName->clear();
  CustomName->addItems(names);
  const qsizetype at = names.indexOf(current);
  CustomName->setCurrentIndex(at < 0 ? 0 : int(at));
  loading_ = false;
  LoadPalette();
}

// The offer to save happens before the switch, while editing_ still holds the old name, so
// SaveClick writes the edits under the palette being left. The spin box changes run under
// loading_, so the panels are repainted once, by showPanels at the end.
void TCustomPaletteDlg::LoadPalette() {
  if (modified_ && !editing_.isEmpty() &&
      AskYesNo(tr("Do you want to save modification to palette %1?").arg(editing_)))
    SaveClick();
  const QString name = CustomName->currentText();
  loading_ = true;
  NbColors->setValue(kMaxCustomColors);
  NbColors->setValue(LoadCustomPalette(name, panels_));
  loading_ = false;
  editing_ = name;
  modified_ = false;
  SetCurrentCustomPaletteName(name);
  showPanels();
}

// The palette is saved under editing_, which is the name being edited and not necessarily the text
// in the combo box.
void TCustomPaletteDlg::SaveClick() {
  SaveCustomPalette(editing_, panels_, NbColors->value());
  modified_ = false;
}

// The current name is offered as the default. The new name is trimmed and then checked. It is
// selected under loading_, so nothing is loaded and the colours on screen are kept. Because
// editing_ changes, the next Save writes those colours under the new name.
void TCustomPaletteDlg::NewClick() {
  QString name = CustomName->currentText();
  if (!interaction().inputQuery(tr("Palette name"), tr("Name:"), name, false, 1)) return;
  name = name.trimmed();
  if (!ValidPaletteName(name)) {
    ShowErrorMessage(
        tr("A palette name cannot be empty or hold \"=\", \"[\", \"]\" or a line break."));
    return;
  }
  loading_ = true;
  if (CustomName->findText(name) < 0) CustomName->addItem(name);
  CustomName->setCurrentIndex(CustomName->findText(name));
  loading_ = false;
  editing_ = name;
}

// modified_ is cleared before the reload so that LoadPalette does not offer to save a palette that
// has just been deleted. The removal runs under loading_. Whatever item is then current, or else
// the first, is loaded explicitly.
void TCustomPaletteDlg::DeleteClick() {
  const QString name = CustomName->currentText();
  if (name.isEmpty() || !AskYesNo(tr("Are you sure you want to delete palette %1?").arg(name)))
    return;
  DeleteCustomPalette(name);
  modified_ = false;
  loading_ = true;
  CustomName->removeItem(CustomName->currentIndex());
  if (CustomName->currentIndex() < 0 && CustomName->count() > 0) CustomName->setCurrentIndex(0);
  loading_ = false;
  if (CustomName->count() > 0) LoadPalette();
}

// A failed or cancelled pick leaves the panel and the modified_ flag unchanged.
void TCustomPaletteDlg::PanelClick(int i) {
  TColor color = panels_[size_t(i)];
  if (!chooseColor || !chooseColor(color)) return;
  panels_[size_t(i)] = color;
  modified_ = true;
  showPanels();
}

void TCustomPaletteDlg::NbColorsChange() { showPanels(); }

// Accepting goes through done, so unsaved edits still prompt to save there.
void TCustomPaletteDlg::ApplyClick() {
  SetCustomColor(PanelColors());
  SetCurrentCustomPaletteName(CustomName->currentText());
  accept();
}

// Every way of closing the dialog with unsaved edits offers to save them under editing_.
void TCustomPaletteDlg::done(int result) {
  if (modified_ && AskYesNo(tr("Do you want to save modificiation to the current palette?")))
    SaveClick();
  QDialog::done(result);
}

// --- Chart palette ---------------------------------------------------------------------------

TColorPaletteDlg::TColorPaletteDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ColorPaletteDlg"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Chart colors:"), this));
  ColorPalette = paletteList(this);
  ColorPalette->setCurrentIndex(1);  // "Victorian"
  layout->addWidget(ColorPalette);
  SelectCustomBtn = new QPushButton(tr("Custom..."), this);
  SelectCustomBtn->setObjectName(QStringLiteral("SelectCustomBtn"));
  layout->addWidget(SelectCustomBtn);
  isColorEach = new QCheckBox(tr("Color each"), this);
  isColorEach->setObjectName(QStringLiteral("isColorEach"));
  // The check box stays hidden until SetPalette decides whether the caller offers it.
  isColorEach->hide();
  layout->addWidget(isColorEach);
  Chart1 = new PalettePreview(this);
  layout->addWidget(Chart1, 1);
  showModal = execModal;
  connect(ColorPalette, &QComboBox::activated, this, [this] { ApplyChoice(); });
  connect(SelectCustomBtn, &QPushButton::clicked, this, [this] { SelectCustomBtnClick(); });
  // Toggling the check box changes the target and repaints it at once, while the dialog is still
  // open.
  connect(isColorEach, &QCheckBox::clicked, this, [this](bool on) {
    if (target_) {
      target_->SetColorEachPoint(on);
      target_->Repaint();
    }
  });
  // At construction there is no target, so only the preview is painted.
  ApplyChoice();
  chartDialog() = this;
  connect(this, &QObject::destroyed, [] { chartDialog() = nullptr; });
}

// A target's index 0 (the custom colours) selects the custom item. Any other index n selects item
// n - 1, capped just below the custom item. Index 3 gives item 2, which ApplyChoice turns back
// into 3. Choices reach the chart as they are made, and the return value only tells how the dialog
// was closed.
int TColorPaletteDlg::SetPalette(ChartPaletteTarget* chart, int contextCode, bool pieShown) {
  target_ = chart;
  contextCode_ = contextCode;
  isColorEach->setVisible((contextCode == 1 && !pieShown) ||
                          (contextCode >= 4 && contextCode <= 7));
  if (chart) {
    isColorEach->setChecked(chart->ColorEachPoint());
    const int index = chart->PaletteIndex();
    ColorPalette->setCurrentIndex(index <= 0 ? kCustomPaletteItem
                                             : std::min(index - 1, kCustomPaletteItem - 1));
  }
  ApplyChoice();
  return showModal(*this);
}

// The custom item maps to palette index 0 and every other item maps to item + 1, so item 0 gives
// index 1.
void TColorPaletteDlg::ApplyChoice() {
  const int item = ColorPalette->currentIndex();
  SelectCustomBtn->setEnabled(item == kCustomPaletteItem);
  previewIndex_ = item == kCustomPaletteItem ? 0 : item + 1;
  Chart1->SetColors(PaletteItemColors(item));
  if (!target_) return;
  target_->SetPaletteIndex(previewIndex_);
  target_->Repaint();
}

// After a custom palette is accepted, the choice is reapplied so that the preview and the target
// show the new custom colours.
void TColorPaletteDlg::SelectCustomBtnClick() {
  TCustomPaletteDlg* custom = CustomPaletteDlg();
  if (custom && showModal(*custom) == QDialog::Accepted) ApplyChoice();
}

// target_ is cleared so that ApplyChoice leaves any chart alone while the word cloud is chosen
// for. The cloud's palette value is used directly as the list item. The final choice is applied
// however the dialog closes. A previewIndex_ of n > 0 becomes value n - 1, which is the item
// itself, and the custom item becomes cpCustom.
void TColorPaletteDlg::SetWordClouldPalette(TtwWordCloudView* cloud) {
  target_ = nullptr;
  isColorEach->hide();
  if (cloud)
    ColorPalette->setCurrentIndex(std::min<int>(cloud->cloud().Palette, kCustomPaletteItem));
  ApplyChoice();
  showModal(*this);
  if (!cloud) return;
  if (previewIndex_ > 0) {
    cloud->cloud().Palette = static_cast<TtwColorPalette>(previewIndex_ - 1);
  } else {
    SetCustomColor(CustomColors());
    cloud->cloud().Palette = cpCustom;
  }
  cloud->Repaint();
}

// --- Cluster palette -------------------------------------------------------------------------

ClusterPaletteHooks& clusterPaletteHooks() {
  // Every hook stays empty until the co-occurrence window fills it in.
  static ClusterPaletteHooks hooks;
  return hooks;
}

TClusterPaletteDlg::TClusterPaletteDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ClusterPaletteDlg"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Chart colors:"), this));
  ColorPalette = paletteList(this);
  layout->addWidget(ColorPalette);
  SelectCustomBtn = new QPushButton(tr("Custom..."), this);
  SelectCustomBtn->setObjectName(QStringLiteral("SelectCustomBtn"));
  layout->addWidget(SelectCustomBtn);
  Chart1 = new PalettePreview(this);
  layout->addWidget(Chart1, 1);
  showModal = execModal;
  connect(ColorPalette, &QComboBox::activated, this, [this] { ApplyChoice(); });
  connect(SelectCustomBtn, &QPushButton::clicked, this, [this] { SelectCustomBtnClick(); });
  // The stored index is clamped to the list, so an out-of-range value picks the first or the
  // custom item.
  try {
    ReadClusterPaletteSettings();
  } catch (...) {
    // Unreadable settings keep the start values.
  }
  ColorPalette->setCurrentIndex(std::clamp(ClusterPaletteIndex(), 0, kCustomPaletteItem));
  ApplyChoice();
  clusterDialog() = this;
}

// The holder is cleared only while it still names this dialog.
TClusterPaletteDlg::~TClusterPaletteDlg() {
  if (clusterDialog() == this) clusterDialog() = nullptr;
  try {
    WriteClusterPaletteSettings();
  } catch (...) {
    // Settings that cannot be written at exit are lost; the program still ends.
  }
}

// The item showing when the dialog closes is written back, whether the dialog was accepted or not.
void TClusterPaletteDlg::SetPalette(int& index) {
  ColorPalette->setCurrentIndex(std::clamp(index, 0, kCustomPaletteItem));
  ApplyChoice();
  showModal(*this);
  index = ColorPalette->currentIndex();
}

// The item is stored as the cluster palette index before anything is repainted. Nothing is redrawn
// unless windowExists is set and returns true. Each later hook is optional, and the silhouette is
// recomputed only while it is visible.
void TClusterPaletteDlg::ApplyChoice() {
  const int item = ColorPalette->currentIndex();
  SelectCustomBtn->setEnabled(item == kCustomPaletteItem);
  Chart1->SetColors(PaletteItemColors(item));
  ClusterPaletteIndex() = item;
  const ClusterPaletteHooks& h = clusterPaletteHooks();
  if (!h.windowExists || !h.windowExists()) return;
  if (h.redrawDendrogram) h.redrawDendrogram();
  if (h.recolourMaps) h.recolourMaps();
  if (h.silhouetteVisible && h.silhouetteVisible() && h.recomputeSilhouette)
    h.recomputeSilhouette();
}

// As in the chart dialog, an accepted custom palette is reapplied so that the co-occurrence window
// is recoloured.
void TClusterPaletteDlg::SelectCustomBtnClick() {
  TCustomPaletteDlg* custom = CustomPaletteDlg();
  if (custom && showModal(*custom) == QDialog::Accepted) ApplyChoice();
}

}  // namespace vx
