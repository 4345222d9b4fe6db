/*
 * Builds the tag cloud options dialog as three tab pages (colouring, font, shape) beside a button
 * column, and lets its controls edit a target word cloud live. Handlers that touch the cloud do
 * nothing while target_ is null, and they either repaint the cloud or lay it out again. Settings()
 * gathers the controls plus endColor_, midColor_, startColor_ and font_ into a TagCloudSettings,
 * and loadControls puts one back with loading_ raised. The constructor loads stored settings and
 * registers itself as the instance TagOptionsDlg() returns; the destructor unregisters it and
 * writes the settings. Fonts and colours are picked through the replaceable chooseFont and
 * chooseColor callbacks.
 */
#include "charts/TagOptionsFrm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "charts/twWordCloudFrm.h"

namespace vx {
namespace {

// A function-local static holds the registered dialog; it is returned by reference so that the
// constructor and destructor can assign it.
TTagOptionsDlg*& tagOptionsInstance() {
  static TTagOptionsDlg* dialog = nullptr;
  return dialog;
}

// An item's index in this list is what ColorPaletteChange casts to TtwColorPalette and what
// loadControls clamps to kNamedPaletteCount - 1.
const char* const kPalettes[] = {
    "Excel",   "Victorian",    "Pastel", "Solid", "Classic",    "Web",     "Modern",
    "Rainbow", "Windows XP",   "Mac OS", "Vista", "Gray Scale", "Opera",   "Warm",
    "Cool",    "BlackOnBlack", "Metro",  "iOS",   "Android",    "Lookout", "Seewash"};
// Indices below kCustomColorScheme are presets that ColorSchemeChange copies into the swatches;
// ColorChanged selects kCustomColorScheme.
const char* const kSchemes[] = {"Multicolor", "Warm", "Cool", "Gray Scale", "Custom"};

// clNone empties the style sheet and shows the text "None". Any other colour empties the text and
// paints the background with QColor::name, a "#rrggbb" string.
void tagOptionsPaintSwatch(QPushButton* button, TColor color) {
  if (color == clNone) {
    button->setStyleSheet(QString());
    button->setText(QObject::tr("None"));
    return;
  }
  button->setText(QString());
  button->setStyleSheet(QStringLiteral("background-color: %1").arg(ColorOf(color).name()));
}

}  // namespace

// Null before the first dialog finishes its constructor and after the registered one is destroyed.
TTagOptionsDlg* TagOptionsDlg() { return tagOptionsInstance(); }

TTagOptionsDlg::TTagOptionsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TagOptionsDlg"));
  setWindowTitle(tr("Tag Cloud Options"));
  auto* outer = new QHBoxLayout(this);
  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  // A stretch factor of 1 gives the tab widget all spare width, so the button column keeps its
  // natural width.
  outer->addWidget(Pages, 1);

  // "Text Color"
  auto* colorPage = new QWidget;
  auto* colorLayout = new QFormLayout(colorPage);
  isColorEach = new QRadioButton(tr("Color each with palette:"), colorPage);
  isColorEach->setObjectName(QStringLiteral("isColorEach"));
  ColorPalette = new QComboBox(colorPage);
  ColorPalette->setObjectName(QStringLiteral("ColorPalette"));
  for (const char* name : kPalettes) ColorPalette->addItem(tr(name));
  isGradient = new QRadioButton(tr("Gradient scheme:"), colorPage);
  isGradient->setObjectName(QStringLiteral("isGradient"));
  ColorScheme = new QComboBox(colorPage);
  ColorScheme->setObjectName(QStringLiteral("ColorScheme"));
  for (const char* name : kSchemes) ColorScheme->addItem(tr(name));
  oEndColor = new QPushButton(colorPage);
  oEndColor->setObjectName(QStringLiteral("oEndColor"));
  IsMiddle = new QCheckBox(tr("Middle:"), colorPage);
  IsMiddle->setObjectName(QStringLiteral("IsMiddle"));
  oMiddleColor = new QPushButton(colorPage);
  oMiddleColor->setObjectName(QStringLiteral("oMiddleColor"));
  oStartColor = new QPushButton(colorPage);
  oStartColor->setObjectName(QStringLiteral("oStartColor"));
  // Puts the two colouring modes in one group, so checking one unchecks the other; the group is
  // parented to the dialog and deleted with it.
  auto* colouring = new QButtonGroup(this);
  colouring->addButton(isColorEach);
  colouring->addButton(isGradient);
  isColorEach->setChecked(true);
  colorLayout->addRow(isColorEach, ColorPalette);
  colorLayout->addRow(isGradient, ColorScheme);
  // The "From:" row edits endColor_ and the "To:" row edits startColor_.
  colorLayout->addRow(new QLabel(tr("From:"), colorPage), oEndColor);
  colorLayout->addRow(IsMiddle, oMiddleColor);
  colorLayout->addRow(new QLabel(tr("To:"), colorPage), oStartColor);
  Pages->addTab(colorPage, tr("Text Color"));

  // "Text Font"
  auto* fontPage = new QWidget;
  auto* fontLayout = new QFormLayout(fontPage);
  ChangeFont = new QPushButton(tr("Edit..."), fontPage);
  ChangeFont->setObjectName(QStringLiteral("ChangeFont"));
  Label3 = new QLabel(fontPage);
  Label3->setObjectName(QStringLiteral("Label3"));
  // The shadow size spin box starts hidden with a range of 0 to 10 and a value of 1. Settings
  // still reads it and loadControls still sets it.
  ShadowSize = new QSpinBox(fontPage);
  ShadowSize->setObjectName(QStringLiteral("ShadowSize"));
  ShadowSize->setRange(0, 10);
  ShadowSize->setValue(1);
  ShadowSize->hide();
  isShadow = new QCheckBox(tr("Shadow"), fontPage);
  isShadow->setObjectName(QStringLiteral("isShadow"));
  isShadow->setChecked(true);
  fontLayout->addRow(new QLabel(tr("Font:"), fontPage), Label3);
  fontLayout->addRow(QString(), ChangeFont);
  fontLayout->addRow(QString(), isShadow);
  Pages->addTab(fontPage, tr("Text Font"));

  // "Shape"
  auto* shapePage = new QWidget;
  auto* shapeLayout = new QVBoxLayout(shapePage);
  auto* form = new QGroupBox(tr("Form:"), shapePage);
  auto* formLayout = new QVBoxLayout(form);
  isRectangular = new QRadioButton(tr("Rectangular"), form);
  isRectangular->setObjectName(QStringLiteral("isRectangular"));
  isEllipse = new QRadioButton(tr("Ellipse"), form);
  isEllipse->setObjectName(QStringLiteral("isEllipse"));
  isEllipse->setChecked(true);
  formLayout->addWidget(isRectangular);
  formLayout->addWidget(isEllipse);
  auto* start = new QGroupBox(tr("Starting position:"), shapePage);
  auto* startLayout = new QVBoxLayout(start);
  isFromCenter = new QRadioButton(tr("From center"), start);
  isFromCenter->setObjectName(QStringLiteral("isFromCenter"));
  isRandom = new QRadioButton(tr("Random"), start);
  isRandom->setObjectName(QStringLiteral("isRandom"));
  isFromCenter->setChecked(true);
  startLayout->addWidget(isFromCenter);
  startLayout->addWidget(isRandom);
  shapeLayout->addWidget(form);
  shapeLayout->addWidget(start);
  shapeLayout->addStretch();
  Pages->addTab(shapePage, tr("Shape"));

  // The chart library's own editor has no counterpart here.
  auto* right = new QVBoxLayout;
  // Hidden from the start.
  MoreOptionsBtn = new QPushButton(tr("Advance editing"), this);
  MoreOptionsBtn->setObjectName(QStringLiteral("MoreOptionsBtn"));
  MoreOptionsBtn->hide();
  auto* close = new QPushButton(tr("Close"), this);
  close->setObjectName(QStringLiteral("CloseBtn"));
  right->addWidget(MoreOptionsBtn);
  right->addStretch();
  right->addWidget(close);
  outer->addLayout(right);
  // Close accepts the dialog, which ends the exec() in Execute with QDialog::Accepted.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  // The default font chooser. On cancel it returns false and leaves font untouched. On accept it
  // copies the family and style flags. A pointSize of 0 or less, as QFont reports for pixel-sized
  // fonts, keeps the previous size.
  chooseFont = [this](FontSpec& font) {
    bool ok = false;
    const QFont chosen =
        QFontDialog::getFont(&ok, font.qfont(), this, tr("Font"), QFontDialog::ScalableFonts);
    if (!ok) return false;
    font.name = chosen.family();
    font.setSize(chosen.pointSize() > 0 ? chosen.pointSize() : font.size);
    font.bold = chosen.bold();
    font.italic = chosen.italic();
    font.underline = chosen.underline();
    font.strikeOut = chosen.strikeOut();
    return true;
  };
  // The default colour chooser. clNone opens the dialog at white, and an invalid result means the
  // user cancelled.
  chooseColor = [this](TColor& color) {
    const QColor chosen = QColorDialog::getColor(
        color == clNone ? QColor(Qt::white) : ColorOf(color), this, tr("Color"));
    if (!chosen.isValid()) return false;
    color = ColorValue(chosen);
    return true;
  };

  connect(isColorEach, &QRadioButton::clicked, this, [this] { isColorEachClick(); });
  connect(isGradient, &QRadioButton::clicked, this, [this] { isGradientClick(); });
  // activated fires only on user selection, not on setCurrentIndex. So the index changes made by
  // loadControls and Execute do not run these handlers.
  connect(ColorPalette, &QComboBox::activated, this, [this] { ColorPaletteChange(); });
  connect(ColorScheme, &QComboBox::activated, this, [this] { ColorSchemeChange(); });
  // Toggling the middle colour marks the scheme custom and enables or disables its swatch through
  // showColors. The gradient is rebuilt only in gradient mode.
  connect(IsMiddle, &QCheckBox::clicked, this, [this] {
    ColorChanged();
    if (isGradient->isChecked()) applyGradient();
  });
  // Each lambda captures its own button, so ColorButtonClick can tell which colour member to edit.
  for (QPushButton* b : {oEndColor, oMiddleColor, oStartColor})
    connect(b, &QPushButton::clicked, this, [this, b] { ColorButtonClick(b); });
  connect(ChangeFont, &QPushButton::clicked, this, [this] { ChangeFontClick(); });
  connect(isShadow, &QCheckBox::clicked, this, [this] { isShadowClick(); });
  // Shape and starting-position changes lay out the whole cloud again rather than just repainting
  // it.
  for (QRadioButton* b : {isRectangular, isEllipse, isFromCenter, isRandom})
    connect(b, &QRadioButton::clicked, this, [this] { UpdateWordCloud(); });

  TagCloudSettings s;
  try {
    ReadTagCloudSettings(s);
  } catch (...) {
    // Unreadable settings leave the first-start values.
  }
  loadControls(s);
  Pages->setCurrentIndex(0);
  // The dialog registers only once it is fully built, so TagOptionsDlg() never hands out a
  // half-constructed dialog.
  tagOptionsInstance() = this;
}

TTagOptionsDlg::~TTagOptionsDlg() {
  // Each constructor overwrites the registration. This check stops the destruction of an older
  // dialog from clearing a newer one's entry.
  if (tagOptionsInstance() == this) tagOptionsInstance() = nullptr;
  try {
    // Exceptions are swallowed because a destructor must not throw.
    WriteSettings();
  } catch (...) {
    // Settings that cannot be written at exit are lost, the program still ends.
  }
}

// The three colours come from the member copies, not from the swatch buttons, which only display
// them.
TagCloudSettings TTagOptionsDlg::Settings() const {
  TagCloudSettings s;
  s.palette = ColorPalette->currentIndex();
  s.colorEach = isColorEach->isChecked();
  s.colorScheme = ColorScheme->currentIndex();
  s.endColor = endColor_;
  s.midColor = midColor_;
  s.startColor = startColor_;
  s.isMiddle = IsMiddle->isChecked();
  s.font = font_;
  s.shadowSize = ShadowSize->value();
  s.ellipse = isEllipse->isChecked();
  s.fromCenter = isFromCenter->isChecked();
  s.shadow = isShadow->isChecked();
  return s;
}

void TTagOptionsDlg::WriteSettings() const { WriteTagCloudSettings(Settings()); }

// While loading_ is set, ColorChanged leaves the scheme selection alone and UpdateWordCloud does
// nothing.
void TTagOptionsDlg::loadControls(const TagCloudSettings& s) {
  loading_ = true;
  // Out-of-range stored indices are pulled into range. For example, a negative palette becomes 0
  // and one past the list becomes kNamedPaletteCount - 1.
  ColorPalette->setCurrentIndex(std::clamp(s.palette, 0, kNamedPaletteCount - 1));
  // The scheme may be any preset or kCustomColorScheme itself.
  ColorScheme->setCurrentIndex(std::clamp(s.colorScheme, 0, kCustomColorScheme));
  endColor_ = s.endColor;
  midColor_ = s.midColor;
  startColor_ = s.startColor;
  IsMiddle->setChecked(s.isMiddle);
  font_ = s.font;
  ShadowSize->setValue(s.shadowSize);
  (s.ellipse ? isEllipse : isRectangular)->setChecked(true);
  (s.fromCenter ? isFromCenter : isRandom)->setChecked(true);
  (s.colorEach ? isColorEach : isGradient)->setChecked(true);
  // Runs after IsMiddle is set, because showColors enables the middle swatch from it.
  showColors();
  describeFont();
  loading_ = false;
}

// Repaints the three swatches from the colour members and enables the middle one only while
// IsMiddle is checked.
void TTagOptionsDlg::showColors() {
  tagOptionsPaintSwatch(oEndColor, endColor_);
  tagOptionsPaintSwatch(oMiddleColor, midColor_);
  tagOptionsPaintSwatch(oStartColor, startColor_);
  oMiddleColor->setEnabled(IsMiddle->isChecked());
}

// Produces text such as " Arial Bold Italic". The size and the underline and strike-out flags are
// not shown.
void TTagOptionsDlg::describeFont() {
  QString text = QStringLiteral(" ") + font_.name;
  if (font_.bold) text += QStringLiteral(" Bold");
  if (font_.italic) text += QStringLiteral(" Italic");
  Label3->setText(text);
}

// target_ is a QPointer, so a destroyed view reads as null and is skipped.
void TTagOptionsDlg::repaintTarget() {
  if (target_) target_->Repaint();
}

// The target is kept after exec() returns, so later handler calls still edit this cloud. The
// palette combo is synced from the cloud, and any palette index past the named ones shows as the
// last named palette.
int TTagOptionsDlg::Execute(TtwWordCloudView* cloud) {
  target_ = cloud;
  if (cloud)
    ColorPalette->setCurrentIndex(std::min<int>(cloud->cloud().Palette, kNamedPaletteCount - 1));
  return exec();
}

// Starting from Settings() means keys missing from storage keep what the controls currently show.
// target_ is cleared at the end, so this cloud stops receiving live edits.
void TTagOptionsDlg::ReadSettings(TtwWordCloudView* cloud) {
  TagCloudSettings s = Settings();
  ReadTagCloudSettings(s);
  loadControls(s);
  if (!cloud) return;
  target_ = cloud;
  // Only the final layout counts, so the cloud is laid out once.
  ApplyTagCloudStyle(cloud->cloud(), Settings());
  cloud->Generate(true);
  target_ = nullptr;
}

// Only switches the cloud to palette mode; which palette it uses is set by ColorPaletteChange.
void TTagOptionsDlg::isColorEachClick() {
  if (!target_) return;
  target_->cloud().UsePalette = true;
  repaintTarget();
}

// Passes the full Settings(), so the current swatches and the IsMiddle state reach the cloud. The
// cloud is repainted, not laid out again.
void TTagOptionsDlg::applyGradient() {
  if (!target_) return;
  ApplyGradient(target_->cloud(), Settings());
  repaintTarget();
}

void TTagOptionsDlg::isGradientClick() { applyGradient(); }

// Changes only which palette the cloud uses; it does not switch the cloud into palette mode.
void TTagOptionsDlg::ColorPaletteChange() {
  if (!target_) return;
  target_->cloud().Palette = static_cast<TtwColorPalette>(ColorPalette->currentIndex());
  repaintTarget();
}

// Picking any scheme checks the gradient mode. A preset overwrites all three colours and the
// middle flag, while Custom keeps the colours as they are.
void TTagOptionsDlg::ColorSchemeChange() {
  isGradient->setChecked(true);
  const int scheme = ColorScheme->currentIndex();
  if (scheme < kCustomColorScheme) {
    const ColorSchemeColors c = TagColorScheme(scheme);
    endColor_ = c.endColor;
    midColor_ = c.middleColor;
    startColor_ = c.startColor;
    IsMiddle->setChecked(c.isMiddle);
  }
  ColorChanged();
  applyGradient();
}

// Any colour edit selects the custom scheme, except while loadControls is running.
void TTagOptionsDlg::ColorChanged() {
  showColors();
  if (!loading_) ColorScheme->setCurrentIndex(kCustomColorScheme);
}

// Any button other than the end and middle swatches maps to startColor_.
void TTagOptionsDlg::ColorButtonClick(QPushButton* button) {
  TColor* color = button == oEndColor      ? &endColor_
                  : button == oMiddleColor ? &midColor_
                                           : &startColor_;
  // The chooser edits a copy, so a cancelled dialog or a null chooser leaves the member unchanged.
  TColor chosen = *color;
  if (!chooseColor || !chooseColor(chosen)) return;
  *color = chosen;
  ColorChanged();
  if (isGradient->isChecked()) applyGradient();
}

// Starts from the cloud's font rather than font_, with the size forced to 16 for the dialog. On
// accept the font goes to both font_ and the cloud, and the cloud is repainted without a new
// layout.
void TTagOptionsDlg::ChangeFontClick() {
  if (!target_) return;
  FontSpec font = target_->cloud().Font;
  font.setSize(16);
  if (!chooseFont || !chooseFont(font)) return;
  font_ = font;
  target_->cloud().Font = font;
  describeFont();
  repaintTarget();
}

// SetShadow applies the flag to the cloud and to every word it already holds.
void TTagOptionsDlg::isShadowClick() {
  if (!target_) return;
  target_->cloud().SetShadow(isShadow->isChecked());
  repaintTarget();
}

// Copies shape, start position and shadow to the cloud, then lays it out with fresh start
// positions. Exceptions from Generate are swallowed.
void TTagOptionsDlg::UpdateWordCloud() {
  if (!target_ || loading_) return;
  TtwWordCloud& cloud = target_->cloud();
  cloud.CloudShape = isRectangular->isChecked() ? csRectangle : csEllipse;
  cloud.PlaceWordAtCenter = isFromCenter->isChecked();
  cloud.SetShadow(isShadow->isChecked());
  try {
    target_->Generate(true);
  } catch (...) {
    // A failed layout keeps what was drawn.
  }
}

}  // namespace vx
