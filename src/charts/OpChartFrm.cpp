/*
 * Builds the chart options dialog, a four-page tool window whose controls edit the in-memory style
 * of one map chart at a time. LoadChartSetting chooses the chart and its series, then copies that
 * style into the controls. After that, control changes write back through SaveChartSettings; label
 * changes go through SaveAndUpdate, which also redraws, and the bubble size goes through
 * BubbleSizeChange. The constructor reads the stored styles of all charts once. The current
 * chart's series is written to settings by "Save chart setting" and again whenever the dialog
 * finishes. OpChartDlg reaches the most recently constructed dialog until it is destroyed.
 */
#include "charts/OpChartFrm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "charts/ChartEditorFrm.h"

namespace vx {
namespace {

// Set at the end of the constructor and cleared by its destroyed signal, so OpChartDlg returns
// null once the dialog is gone.
TOpChartDlg*& instance() {
  static TOpChartDlg* dialog = nullptr;
  return dialog;
}

QCheckBox* opChartCheck(QWidget* parent, const char* name, const QString& text) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QLatin1String(name));
  return box;
}

QSpinBox* opChartSpin(QWidget* parent, const char* name, int low, int high, int value) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setRange(low, high);
  box->setValue(value);
  return box;
}

// The chart colour is converted to a QColor, whose name() is "#rrggbb", for the button's style
// sheet.
void paintSwatch(QPushButton* button, TColor color) {
  button->setStyleSheet(QStringLiteral("background-color: %1").arg(ColorOf(color).name()));
}

}  // namespace

TOpChartDlg* OpChartDlg() { return instance(); }

TOpChartDlg::TOpChartDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("OpChartDlg"));
  setWindowTitle(tr("Chart Options"));
  setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  layout->addWidget(Pages, 1);

  auto* points = new QWidget;
  auto* pointsForm = new QFormLayout(points);
  PointsVisible = opChartCheck(points, "PointsVisible", tr("View data points"));
  PointStyle = new QComboBox(points);
  PointStyle->setObjectName(QStringLiteral("PointStyle"));
  for (const QString& name : PointStyleNames()) PointStyle->addItem(tr(name.toUtf8().constData()));
  // Only a starting choice; LoadChartSetting overrides it with the chart's stored style.
  PointStyle->setCurrentIndex(1);
  Dark3D = opChartCheck(points, "Dark3D", tr("Shadow"));
  PointerSize = opChartSpin(points, "PointerSize", 1, 50, 3);
  BubbleSize = opChartSpin(points, "BubbleSize", 1, 50, 20);
  Transparency = opChartSpin(points, "Transparency", 0, 100, 30);
  Transparency->setSingleStep(5);
  TransparencyLabel = new QLabel(tr("Transparency:"), points);
  isGradient = opChartCheck(points, "isGradient", tr("Gradient"));
  isGradient->setChecked(true);
  auto* sizes = new QHBoxLayout;
  sizes->addWidget(PointerSize);
  sizes->addWidget(BubbleSize);
  pointsForm->addRow(PointsVisible);
  pointsForm->addRow(tr("Style:"), PointStyle);
  pointsForm->addRow(Dark3D);
  pointsForm->addRow(tr("Size:"), sizes);
  pointsForm->addRow(TransparencyLabel, Transparency);
  pointsForm->addRow(isGradient);
  Pages->addTab(points, tr("Data Points"));

  auto* labels = new QWidget;
  auto* labelsForm = new QFormLayout(labels);
  MarksTransparent = opChartCheck(labels, "MarksTransparent", tr("Transparent labels"));
  MarksFrameVisible = opChartCheck(labels, "MarksFrameVisible", tr("Border"));
  MarksFontBtn = new QPushButton(tr("Font..."), labels);
  MarksFontBtn->setObjectName(QStringLiteral("MarksFontBtn"));
  MarksBackColor = new QPushButton(labels);
  MarksBackColor->setObjectName(QStringLiteral("MarksBackColor"));
  MarkLength = opChartSpin(labels, "MarkLength", 0, 100, 0);
  labelsForm->addRow(MarksTransparent);
  labelsForm->addRow(MarksFrameVisible);
  labelsForm->addRow(MarksFontBtn);
  labelsForm->addRow(tr("Background:"), MarksBackColor);
  labelsForm->addRow(tr("Vertical gap:"), MarkLength);
  Pages->addTab(labels, tr("Data Labels"));

  auto* walls = new QWidget;
  auto* wallsForm = new QFormLayout(walls);
  WallVisible = opChartCheck(walls, "WallVisible", tr("Walls visible"));
  WallTransparent = opChartCheck(walls, "WallTransparent", tr("Transparent"));
  WallDark3D = opChartCheck(walls, "WallDark3D", tr("Dark 3D"));
  FrameColor = new QPushButton(walls);
  FrameColor->setObjectName(QStringLiteral("FrameColor"));
  wallsForm->addRow(WallVisible);
  wallsForm->addRow(WallTransparent);
  wallsForm->addRow(WallDark3D);
  wallsForm->addRow(tr("Background color:"), FrameColor);
  Pages->addTab(walls, tr("Wall && Frame"));

  auto* title = new QWidget;
  auto* titleForm = new QFormLayout(title);
  ShowTitle = opChartCheck(title, "ShowTitle", tr("Show Title"));
  TitleText = new QLineEdit(title);
  TitleText->setObjectName(QStringLiteral("TitleText"));
  TitleFontBtn = new QPushButton(tr("Font..."), title);
  TitleFontBtn->setObjectName(QStringLiteral("TitleFontBtn"));
  titleForm->addRow(ShowTitle);
  titleForm->addRow(TitleText);
  titleForm->addRow(TitleFontBtn);
  Pages->addTab(title, tr("Title"));

  auto* bottom = new QHBoxLayout;
  // Closes the dialog so that its opener shows the chart editor.
  Button1 = new QPushButton(tr("Advanced chart editing"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  // This goes through the overridden done, so the style is written before the dialog ends.
  connect(Button1, &QPushButton::clicked, this, [this] { done(kAdvancedChartEditing); });
  BitBtn2 = new QPushButton(tr("Save chart setting"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  bottom->addWidget(Button1);
  bottom->addStretch();
  bottom->addWidget(BitBtn2);
  layout->addLayout(bottom);

  // Cancelling leaves the font untouched and returns false. The size is taken only when positive,
  // because QFont reports -1 for a font sized in pixels.
  chooseFont = [this](FontSpec& font) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font.qfont(), this);
    if (!ok) return false;
    font.name = chosen.family();
    if (chosen.pointSize() > 0) font.setSize(chosen.pointSize());
    font.bold = chosen.bold();
    font.italic = chosen.italic();
    font.underline = chosen.underline();
    font.strikeOut = chosen.strikeOut();
    return true;
  };
  // An invalid colour means the colour dialog was cancelled.
  chooseColor = [this](TColor& color) {
    const QColor chosen = QColorDialog::getColor(ColorOf(color), this);
    if (!chosen.isValid()) return false;
    color = ColorValue(chosen);
    return true;
  };

  for (QCheckBox* box :
       {PointsVisible, Dark3D, isGradient, WallVisible, WallTransparent, WallDark3D, ShowTitle})
    connect(box, &QCheckBox::toggled, this, [this] { SaveChartSettings(); });
  // Label settings also redraw the chart, but only for "TopicChart1" (see SaveAndUpdate).
  for (QCheckBox* box : {MarksTransparent, MarksFrameVisible})
    connect(box, &QCheckBox::toggled, this, [this] { SaveAndUpdate(); });
  connect(PointStyle, &QComboBox::currentIndexChanged, this, [this] { SaveChartSettings(); });
  for (QSpinBox* box : {PointerSize, Transparency, MarkLength})
    connect(box, &QSpinBox::valueChanged, this, [this] { SaveChartSettings(); });
  // The bubble size has its own handler, which stores only that value and redraws while the dialog
  // is visible.
  connect(BubbleSize, &QSpinBox::valueChanged, this, [this] { BubbleSizeChange(); });
  connect(TitleText, &QLineEdit::textEdited, this, [this] { SaveChartSettings(); });
  connect(MarksBackColor, &QPushButton::clicked, this, [this] {
    // The swatch is repainted before saving so the button shows the new colour. The label
    // background redraws, while the frame colour below only saves.
    if (chooseColor && chooseColor(marksBack_)) {
      showSwatches();
      SaveAndUpdate();
    }
  });
  connect(FrameColor, &QPushButton::clicked, this, [this] {
    if (chooseColor && chooseColor(frame_)) {
      showSwatches();
      SaveChartSettings();
    }
  });
  connect(MarksFontBtn, &QPushButton::clicked, this, [this] {
    if (chooseFont && chooseFont(marksFont_)) SaveAndUpdate();
  });
  connect(TitleFontBtn, &QPushButton::clicked, this, [this] {
    if (chooseFont && chooseFont(titleFont_)) SaveChartSettings();
  });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

  // The stored looks of the three charts, bubbles first, then points.
  for (const QString& chart : MapChartNames()) {
    MapChartStyle& style = MapChartStyleOf(chart);
    try {
      ReadMapChartStyle(style, 1);
      ReadMapChartStyle(style, 0);
    } catch (...) {
      // Unreadable settings keep the charts' own looks.
    }
  }
  showSwatches();
  instance() = this;
  connect(this, &QObject::destroyed, [] { instance() = nullptr; });
}

void TOpChartDlg::showSwatches() {
  paintSwatch(MarksBackColor, marksBack_);
  paintSwatch(FrameColor, frame_);
}

void TOpChartDlg::LoadChartSetting(const QString& chart) {
  chart_ = chart;
  const MapChartHooks& h = mapChartHooks();
  // The bubble series is chosen only when the hook exists and reports the bubble button down;
  // otherwise the point series is used.
  series_ = h.bubbleButtonDown && h.bubbleButtonDown(chart) ? 1 : 0;
  const MapChartStyle& c = MapChartStyleOf(chart);
  const MapSeriesStyle& s = c.series[size_t(series_)];
  // Setting the controls fires their change signals. With loading_ set, SaveChartSettings returns
  // at once, so a half-loaded style is never written back over the stored one.
  loading_ = true;
  MarksTransparent->setChecked(s.marksTransparent);
  marksBack_ = s.marksBackground;
  MarksFrameVisible->setChecked(s.marksFrame);
  marksFont_ = s.marksFont;
  MarkLength->setValue(s.markGap);
  PointsVisible->setChecked(s.pointVisible);
  isGradient->setChecked(s.gradient);
  // A stored style outside 0…10 shows as the nearest end, e.g. 14 as 10.
  PointStyle->setCurrentIndex(std::clamp(s.pointStyle, 0, 10));
  Dark3D->setChecked(s.point3D);
  PointerSize->setValue(s.pointSize);
  BubbleSize->setValue(c.bubbleSize);
  // "Chart2" shows its series' transparency, the other charts the chart-level value. For "Chart2"
  // the control is hidden just below.
  Transparency->setValue(chart == QLatin1String("Chart2") ? s.transparency : c.transparency);
  frame_ = c.background;
  WallVisible->setChecked(c.wallVisible);
  WallTransparent->setChecked(c.wallTransparent);
  WallDark3D->setChecked(c.wall3D);
  ShowTitle->setChecked(c.showTitle);
  TitleText->setText(c.title);
  titleFont_ = c.titleFont;
  showSwatches();
  // Only the size box of the current series shows: the pointer size for points (0), the bubble
  // size for bubbles (1).
  PointerSize->setVisible(series_ == 0);
  BubbleSize->setVisible(series_ == 1);
  const bool transparency = chart != QLatin1String("Chart2");
  Transparency->setVisible(transparency);
  TransparencyLabel->setVisible(transparency);
  loading_ = false;
}

void TOpChartDlg::SaveChartSettings() {
  // Does nothing while controls are being filled and before any chart has been loaded.
  if (loading_ || chart_.isEmpty()) return;
  MapChartStyle& c = MapChartStyleOf(chart_);
  MapSeriesStyle& s = c.series[size_t(series_)];
  s.marksBackground = marksBack_;
  s.marksFrame = MarksFrameVisible->isChecked();
  s.marksFont = marksFont_;
  s.markGap = MarkLength->value();
  s.marksTransparent = MarksTransparent->isChecked();
  s.pointVisible = PointsVisible->isChecked();
  s.point3D = Dark3D->isChecked();
  s.gradient = isGradient->isChecked();
  s.pointStyle = PointStyle->currentIndex();
  s.pointSize = PointerSize->value();
  // For "Chart2", transparency and bubble size are left as stored. Elsewhere the transparency goes
  // to both the series and the chart.
  if (chart_ != QLatin1String("Chart2")) {
    s.transparency = Transparency->value();
    c.transparency = Transparency->value();
    c.bubbleSize = BubbleSize->value();
  }
  c.background = frame_;
  c.wallVisible = WallVisible->isChecked();
  c.wallTransparent = WallTransparent->isChecked();
  c.wall3D = WallDark3D->isChecked();
  c.showTitle = ShowTitle->isChecked();
  c.title = TitleText->text();
  c.titleFont = titleFont_;
}

void TOpChartDlg::SaveAndUpdate() {
  SaveChartSettings();
  // Saves first, then redraws only "TopicChart1", and not while loading.
  if (!loading_ && chart_ == QLatin1String("TopicChart1") && mapChartHooks().redraw)
    mapChartHooks().redraw(chart_);
}

void TOpChartDlg::BubbleSizeChange() {
  if (loading_ || chart_.isEmpty()) return;
  MapChartStyleOf(chart_).bubbleSize = BubbleSize->value();
  // Redraws only while the dialog is shown; a hidden dialog just updates the style.
  if (isVisible() && mapChartHooks().redraw) mapChartHooks().redraw(chart_);
}

void TOpChartDlg::BitBtn2Click() {
  if (chart_.isEmpty()) return;
  try {
    // Writes only the current series of the current chart; the other series stays as it was last
    // stored.
    WriteMapChartStyle(MapChartStyleOf(chart_), series_);
  } catch (...) {
    // The look stays applied for this run even when it cannot be kept.
  }
}

// OK, cancel, the close button and "Advanced chart editing" all end here, so each of them stores
// the current style first; nothing is written if no chart was loaded.
void TOpChartDlg::done(int result) {
  BitBtn2Click();
  QDialog::done(result);
}

}  // namespace vx
