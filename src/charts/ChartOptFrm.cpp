/*
 * Builds the chart options dialog as a set of tabs, fills them from a ChartOptionsTarget's state,
 * and sends every control change back to the target through ApplyChartConfig. The filling_ flag
 * makes ApplyChartConfig return at once, so loading or adjusting controls from code applies
 * nothing. State() reads the controls over a copy of state_, so fields with no control keep their
 * stored values, and a number that does not parse falls back to the stored one. The histogram
 * class limits are kept out of the live applies: done() checks them, applies them, and keeps the
 * dialog open while they are invalid. The series-order dialog moves one row of the shown list by
 * one place and passes the same from and to to the target.
 */
#include "charts/ChartOptFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "charts/ChartEditorFrm.h"
#include "services/Messages.h"

namespace vx {
namespace {

// The range is set before the value, so QSpinBox clamps the value into the new range rather than
// into its default range of 0 to 99.
QSpinBox* spin(QWidget* parent, const char* name, int low, int high, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QLatin1String(name));
  s->setRange(low, high);
  s->setValue(value);
  return s;
}

QLineEdit* numberEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(QStringLiteral("0"), parent);
  e->setObjectName(QLatin1String(name));
  e->setMaxLength(10);
  return e;
}

double chartOptNumber(const QLineEdit* e, double fallback) {
  bool ok = false;
  const double v = e->text().trimmed().toDouble(&ok);
  return ok ? v : fallback;
}

// Uses up to 12 significant digits in 'g' form: 0.1 shows as "0.1" and 1e15 as "1e+15".
QString chartOptNumberText(double v) { return QString::number(v, 'g', 12); }

}  // namespace

// Limits are refused if either bound is not finite or the width is NaN, since every comparison
// with NaN is false. For example, (0, 10, 2) is accepted, while (5, 5, 1) and (0, 10, 0) are
// refused.
bool ValidClassLimits(double lower, double upper, double width) {
  return width > 0 && upper > lower && std::isfinite(lower) && std::isfinite(upper);
}

// Page2 (the classes) and RadarPage are built here but not added as tabs; SetChartConfig inserts
// or removes them for each chart. Nothing reaches a chart until SetChartConfig gives a target.
TChartOptions::TChartOptions(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ChartOptions"));
  setWindowTitle(tr("Chart options"));
  auto* layout = new QHBoxLayout(this);
  Notebook = new QTabWidget(this);
  Notebook->setObjectName(QStringLiteral("Notebook"));
  layout->addWidget(Notebook, 1);
  auto* side = new QVBoxLayout;
  SpeedButton1 = new QPushButton(tr("Advanced chart editing"), this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  side->addWidget(SpeedButton1);
  side->addStretch(1);
  layout->addLayout(side);
  // Closing goes through the overridden done(), so the class-limit check also applies to the
  // advanced editing exit.
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { done(kAdvancedChartEditing); });

  // Left axis: limits, grid, value marks.
  PageLeftAxis = new QWidget;
  PageLeftAxis->setObjectName(QStringLiteral("PageLeftAxis"));
  {
    auto* l = new QHBoxLayout(PageLeftAxis);
    auto* limits = new QGroupBox(tr("Limits"), PageLeftAxis);
    auto* f = new QFormLayout(limits);
    MinX = numberEdit(limits, "MinX");
    MaxX = numberEdit(limits, "MaxX");
    GapX = numberEdit(limits, "GapX");
    DecX = spin(limits, "DecX", 0, 6, 0);
    DecX->hide();
    f->addRow(tr("&Minimum:"), MinX);
    f->addRow(tr("Ma&ximum:"), MaxX);
    f->addRow(tr("In&crement:"), GapX);
    l->addWidget(limits);
    auto* other = new QGroupBox(tr("Other"), PageLeftAxis);
    auto* o = new QVBoxLayout(other);
    VertGrid = new QCheckBox(tr("&Horizontal grid"), other);
    VertGrid->setObjectName(QStringLiteral("VertGrid"));
    GridStyleX = new QComboBox(other);
    GridStyleX->setObjectName(QStringLiteral("GridStyleX"));
    GridStyleX->addItems({tr("Solid line"), tr("Dashed line"), tr("Dotted line "), tr("Dash dot"),
                          tr("Dash dash dot")});
    isValues = new QCheckBox(tr("Display values above bars"), other);
    isValues->setObjectName(QStringLiteral("isValues"));
    isArrow = new QCheckBox(tr("Anchor lines"), other);
    isArrow->setObjectName(QStringLiteral("isArrow"));
    for (QWidget* w : std::initializer_list<QWidget*>{VertGrid, GridStyleX, isValues, isArrow})
      o->addWidget(w);
    l->addWidget(other);
  }
  Notebook->addTab(PageLeftAxis, tr("Left Axis"));

  // The histogram's classes.
  Page2 = new QWidget;
  Page2->setObjectName(QStringLiteral("Page2"));
  {
    auto* f = new QFormLayout(Page2);
    MinY = numberEdit(Page2, "MinY");
    MaxY = numberEdit(Page2, "MaxY");
    IncY = numberEdit(Page2, "IncY");
    f->addRow(tr("&Minimum:"), MinY);
    f->addRow(tr("Ma&ximum:"), MaxY);
    f->addRow(tr("In&crement:"), IncY);
  }

  PageLegend = new QWidget;
  PageLegend->setObjectName(QStringLiteral("PageLegend"));
  {
    auto* l = new QVBoxLayout(PageLegend);
    auto* box = new QGroupBox(tr("Location:"), PageLegend);
    auto* g = new QGridLayout(box);
    Location_Right = new QRadioButton(tr("Right"), box);
    Location_Top = new QRadioButton(tr("Top"), box);
    Location_Left = new QRadioButton(tr("Left"), box);
    Location_Bottom = new QRadioButton(tr("Bottom"), box);
    Location_Right->setChecked(true);
    int i = 0;
    // Lays the four buttons out two per row: Right (0,0), Top (0,1), Left (1,0), Bottom (1,1).
    for (QRadioButton* r : {Location_Right, Location_Top, Location_Left, Location_Bottom})
      g->addWidget(r, i / 2, i % 2), ++i;
    Label3 = new QLabel(tr("From Top:"), box);
    TopPos = spin(box, "TopPos", 0, 100, 11);
    g->addWidget(Label3, 2, 0);
    g->addWidget(TopPos, 2, 1);
    l->addWidget(box);
    LegendCheckbox = new QCheckBox(tr("Show checkboxes"), PageLegend);
    LegendCheckbox->setObjectName(QStringLiteral("LegendCheckbox"));
    l->addWidget(LegendCheckbox);
    l->addStretch();
  }
  Notebook->addTab(PageLegend, tr("Legend"));

  // The choice shows the window's label state; the label menu of the window sets it.
  PageLabels = new QWidget;
  PageLabels->setObjectName(QStringLiteral("PageLabels"));
  {
    auto* f = new QFormLayout(PageLabels);
    BarOverlap = new QComboBox(PageLabels);
    BarOverlap->setObjectName(QStringLiteral("BarOverlap"));
    BarOverlap->addItems({tr("Normal"), tr("45° angle"), tr("90° ANGLE"), tr("Alternate lines")});
    // Disabled: the combo only reports the window's label orientation, as mapped in
    // SetChartConfig.
    BarOverlap->setEnabled(false);
    f->addRow(tr("Overlapping labels"), BarOverlap);
  }
  Notebook->addTab(PageLabels, tr("Bar Labels"));

  PageTitles = new QWidget;
  PageTitles->setObjectName(QStringLiteral("PageTitles"));
  {
    auto* l = new QHBoxLayout(PageTitles);
    auto* choices = new QVBoxLayout;
    const QString captions[] = {tr("&Top"), tr("&Bottom"), tr("&Left"), tr("&Right")};
    const char* memoNames[] = {"TopTitle", "BottomTitle", "LeftTitle", "RightTitle"};
    auto* memos = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
      Title[size_t(i)] = new QRadioButton(captions[i], PageTitles);
      Title[size_t(i)]->setObjectName(QStringLiteral("Title%1").arg(i + 1));
      choices->addWidget(Title[size_t(i)]);
      TitleMemo[size_t(i)] = new QPlainTextEdit(PageTitles);
      TitleMemo[size_t(i)]->setObjectName(QLatin1String(memoNames[i]));
      SB[size_t(i)] = new QPushButton(tr("Font..."), PageTitles);
      SB[size_t(i)]->setObjectName(QStringLiteral("SB%1").arg(i + 1));
      memos->addWidget(TitleMemo[size_t(i)]);
      memos->addWidget(SB[size_t(i)]);
    }
    // Checking Top here gives chosenTitle() a checked button, so the titleChoice() call at the end
    // of the constructor shows the top title's memo.
    Title[0]->setChecked(true);
    isVisible = new QCheckBox(tr("Visible"), PageTitles);
    isVisible->setObjectName(QStringLiteral("isVisible"));
    choices->addWidget(isVisible);
    choices->addStretch();
    l->addLayout(choices);
    l->addLayout(memos, 1);
  }
  Notebook->addTab(PageTitles, tr("Titles"));

  // Flat charts: of the 3D page only the bar width is left.
  Page3DView = new QWidget;
  Page3DView->setObjectName(QStringLiteral("Page3DView"));
  {
    auto* f = new QFormLayout(Page3DView);
    BarWidth = new QSlider(Qt::Horizontal, Page3DView);
    BarWidth->setObjectName(QStringLiteral("BarWidth"));
    BarWidth->setRange(1, 100);
    f->addRow(tr("Bar width:"), BarWidth);
  }
  Notebook->addTab(Page3DView, tr("Bars"));

  RadarPage = new QWidget;
  RadarPage->setObjectName(QStringLiteral("RadarPage"));
  {
    auto* f = new QFormLayout(RadarPage);
    IsAreafill = new QCheckBox(tr("Fill area"), RadarPage);
    IsAreafill->setObjectName(QStringLiteral("IsAreafill"));
    AreaTransparency = spin(RadarPage, "AreaTransparency", 0, 100, 50);
    f->addRow(IsAreafill);
    f->addRow(tr("Transparency:"), AreaTransparency);
  }

  LabelsPanel = new QWidget;
  LabelsPanel->setObjectName(QStringLiteral("LabelsPanel"));
  {
    auto* g = new QGridLayout(LabelsPanel);
    LeftAxisFontSize = spin(LabelsPanel, "LeftAxisFontSize", 6, 100, 10);
    LeftAxisSeparation = spin(LabelsPanel, "LeftAxisSeparation", 0, 20, 1);
    LeftAxisSize = spin(LabelsPanel, "LeftAxisSize", 0, 200, 1);
    BottomAxisFontSize = spin(LabelsPanel, "BottomAxisFontSize", 6, 100, 10);
    BottomAxisSeparation = spin(LabelsPanel, "BottomAxisSeparation", 0, 20, 1);
    BottomAxisSize = spin(LabelsPanel, "BottomAxisSize", 0, 200, 1);
    MarksFontSize = spin(LabelsPanel, "MarksFontSize", 6, 100, 10);
    MarksDistance = spin(LabelsPanel, "MarksDistance", 0, 20, 1);
    g->addWidget(new QLabel(tr("Left Axis:"), LabelsPanel), 0, 0);
    g->addWidget(LeftAxisFontSize, 0, 1);
    g->addWidget(new QLabel(tr("Distance:"), LabelsPanel), 0, 2);
    g->addWidget(LeftAxisSeparation, 0, 3);
    g->addWidget(new QLabel(tr("Margin:"), LabelsPanel), 0, 4);
    g->addWidget(LeftAxisSize, 0, 5);
    g->addWidget(new QLabel(tr("Bottom axis:"), LabelsPanel), 1, 0);
    g->addWidget(BottomAxisFontSize, 1, 1);
    g->addWidget(BottomAxisSeparation, 1, 3);
    g->addWidget(BottomAxisSize, 1, 5);
    g->addWidget(new QLabel(tr("Value marks:"), LabelsPanel), 2, 0);
    g->addWidget(MarksFontSize, 2, 1);
    g->addWidget(MarksDistance, 2, 3);
  }
  Notebook->addTab(LabelsPanel, tr("Labels"));

  // Every control acts on the chart at once.
  auto apply = [this] { ApplyChartConfig(); };
  // editingFinished fires on Enter or loss of focus, not on each keystroke, so a half-typed number
  // is not applied.
  for (QLineEdit* e : {MinX, MaxX, GapX}) connect(e, &QLineEdit::editingFinished, this, apply);
  for (QCheckBox* c : {VertGrid, isValues, isArrow, LegendCheckbox, IsAreafill})
    connect(c, &QCheckBox::toggled, this, apply);
  connect(GridStyleX, &QComboBox::currentIndexChanged, this, apply);
  for (QSpinBox* s :
       {TopPos, AreaTransparency, LeftAxisFontSize, LeftAxisSeparation, LeftAxisSize,
        BottomAxisFontSize, BottomAxisSeparation, BottomAxisSize, MarksFontSize, MarksDistance})
    connect(s, &QSpinBox::valueChanged, this, apply);
  connect(BarWidth, &QSlider::valueChanged, this, apply);
  // The titles apply on each keystroke, since textChanged fires for every edit.
  for (QPlainTextEdit* m : TitleMemo) connect(m, &QPlainTextEdit::textChanged, this, apply);
  for (QRadioButton* r : {Location_Right, Location_Top, Location_Left, Location_Bottom})
    connect(r, &QRadioButton::clicked, this, [this] { legendLocation(); });
  // toggled fires for both the button turning off and the one turning on; titleChoice gives the
  // same result either way.
  for (QRadioButton* r : Title) connect(r, &QRadioButton::toggled, this, [this] { titleChoice(); });
  // State() does not read isVisible, so the choice is written straight into state_, which State()
  // copies. clicked, unlike toggled, is not emitted by titleChoice's setChecked.
  connect(isVisible, &QCheckBox::clicked, this, [this](bool on) {
    state_.titleVisible[size_t(chosenTitle())] = on;
    ApplyChartConfig();
  });
  // The picker edits a copy of the font; state_ changes only when chooseFont is set and returns
  // true, so a cancelled picker leaves the font unchanged.
  for (int i = 0; i < 4; ++i)
    connect(SB[size_t(i)], &QPushButton::clicked, this, [this, i] {
      FontSpec font = state_.titleFonts[size_t(i)];
      if (chooseFont && chooseFont(font)) {
        state_.titleFonts[size_t(i)] = font;
        ApplyChartConfig();
      }
    });
  titleChoice();
}

// Returns the first checked title button, or 0 (top) if none is checked.
int TChartOptions::chosenTitle() const {
  for (int i = 0; i < 4; ++i)
    if (Title[size_t(i)]->isChecked()) return i;
  return 0;
}

// Only the chosen title's memo and font button are visible; isVisible is reloaded from that
// title's stored flag.
void TChartOptions::titleChoice() {
  const int chosen = chosenTitle();
  for (int i = 0; i < 4; ++i) {
    TitleMemo[size_t(i)]->setVisible(i == chosen);
    SB[size_t(i)]->setVisible(i == chosen);
  }
  // The previous filling_ value is restored rather than cleared, so a call from inside
  // SetChartConfig does not end the fill early.
  const bool was = filling_;
  filling_ = true;
  isVisible->setChecked(state_.titleVisible[size_t(chosen)]);
  filling_ = was;
}

// Top or bottom placement resets the offset to 0 and labels it from the left; left or right
// placement resets it to 10 and labels it from the top. The offset is set under filling_ so that
// exactly one apply follows, with the new label.
void TChartOptions::legendLocation() {
  const bool across = Location_Top->isChecked() || Location_Bottom->isChecked();
  const bool was = filling_;
  filling_ = true;
  TopPos->setValue(across ? 0 : 10);
  Label3->setText(across ? tr("From Left:") : tr("From Top:"));
  filling_ = was;
  ApplyChartConfig();
}

void TChartOptions::refreshEnabled() {
  isArrow->setEnabled(isValues->isChecked());
  BarWidth->setEnabled(state_.bars);
}

// A null target clears target_ and leaves the controls as they were; later applies then do
// nothing.
void TChartOptions::SetChartConfig(ChartOptionsTarget* target) {
  target_ = target;
  if (!target_) return;
  state_ = target_->ReadChartOptions();
  // Set only after state_ is read, and cleared only at the end, so the signals from the setters
  // below apply nothing and opening the dialog leaves the chart unchanged.
  filling_ = true;
  for (int i = 0; i < 4; ++i) {
    QString text = state_.titles[size_t(i)];
    // A title of several parts shows each part on its own line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    TitleMemo[size_t(i)]->setPlainText(text);
  }
  isValues->setChecked(state_.marks);
  isArrow->setChecked(state_.arrow);
  // Same numbering as State(): 0 left, 1 right, 2 top, 3 bottom.
  Location_Left->setChecked(state_.legendPosition == 0);
  Location_Right->setChecked(state_.legendPosition == 1);
  Location_Top->setChecked(state_.legendPosition == 2);
  Location_Bottom->setChecked(state_.legendPosition == 3);
  TopPos->setValue(state_.legendTop);
  LegendCheckbox->setChecked(state_.legendCheckboxes);
  PageLegend->setEnabled(state_.legendOffered);
  // Maps the orientation to the combo: 45 to index 1, 90 to index 2, 1 (alternate) to index 3, and
  // 0 or any other value to index 0.
  switch (state_.labelOrientation) {
    case 45:
      BarOverlap->setCurrentIndex(1);
      break;
    case 90:
      BarOverlap->setCurrentIndex(2);
      break;
    case 1:
      BarOverlap->setCurrentIndex(3);
      break;
    default:
      BarOverlap->setCurrentIndex(0);
  }
  const int limits = Notebook->indexOf(PageLeftAxis);
  Notebook->setTabText(limits, state_.horizontal ? tr("Bottom axis") : tr("Left Axis"));
  MinX->setText(chartOptNumberText(state_.minimum));
  MaxX->setText(chartOptNumberText(state_.maximum));
  GapX->setText(chartOptNumberText(state_.increment));
  VertGrid->setChecked(state_.grid);
  // Clamped to the combo's five items and the slider's 1 to 100 range; the spin boxes below clamp
  // out-of-range values themselves.
  GridStyleX->setCurrentIndex(std::clamp(state_.gridStyle, 0, 4));
  BarWidth->setValue(std::clamp(state_.barWidth, 1, 100));
  IsAreafill->setChecked(state_.radarFill);
  AreaTransparency->setValue(state_.radarTransparency);
  LeftAxisFontSize->setValue(state_.leftFontSize);
  LeftAxisSeparation->setValue(state_.leftSeparation);
  LeftAxisSize->setValue(state_.leftMargin);
  BottomAxisFontSize->setValue(state_.bottomFontSize);
  BottomAxisSeparation->setValue(state_.bottomSeparation);
  BottomAxisSize->setValue(state_.bottomMargin);
  MarksFontSize->setValue(state_.marksFontSize);
  MarksDistance->setValue(state_.marksDistance);
  // The radar page only for a radar chart; the classes only for a histogram.
  const int radar = Notebook->indexOf(RadarPage);
  if (state_.radar && radar < 0) Notebook->addTab(RadarPage, tr("Radar"));
  if (!state_.radar && radar >= 0) Notebook->removeTab(radar);
  const int classes = Notebook->indexOf(Page2);
  if (state_.classesShown && classes < 0) Notebook->insertTab(1, Page2, tr("Bottom Axis"));
  if (!state_.classesShown && classes >= 0) Notebook->removeTab(classes);
  MinY->setText(chartOptNumberText(state_.classLower));
  MaxY->setText(chartOptNumberText(state_.classUpper));
  IncY->setText(chartOptNumberText(state_.classWidth));
  Notebook->setCurrentIndex(0);
  // Re-syncs isVisible with the newly read titleVisible flags.
  titleChoice();
  refreshEnabled();
  filling_ = false;
}

// Starting from a copy of state_ keeps the fields with no control, such as titleVisible,
// titleFonts, bars, horizontal, radar, classesShown and labelOrientation.
ChartOptionsState TChartOptions::State() const {
  ChartOptionsState s = state_;
  for (int i = 0; i < 4; ++i) {
    QString text = TitleMemo[size_t(i)]->toPlainText();
    // The top title keeps its lines; axis titles join them with carriage returns.
    if (i != ChartOptionsState::kTop) text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    s.titles[size_t(i)] = text;
  }
  s.marks = isValues->isChecked();
  s.arrow = isArrow->isChecked();
  // If no location button is checked, the previous position is kept.
  s.legendPosition = Location_Right->isChecked()    ? 1
                     : Location_Top->isChecked()    ? 2
                     : Location_Left->isChecked()   ? 0
                     : Location_Bottom->isChecked() ? 3
                                                    : s.legendPosition;
  s.legendTop = TopPos->value();
  s.legendCheckboxes = LegendCheckbox->isChecked();
  s.minimum = chartOptNumber(MinX, s.minimum);
  s.maximum = chartOptNumber(MaxX, s.maximum);
  // A negative increment becomes 0; "-5" gives 0.
  s.increment = std::max(0.0, chartOptNumber(GapX, s.increment));
  s.grid = VertGrid->isChecked();
  s.gridStyle = GridStyleX->currentIndex();
  s.barWidth = BarWidth->value();
  s.radarFill = IsAreafill->isChecked();
  s.radarTransparency = AreaTransparency->value();
  s.leftFontSize = LeftAxisFontSize->value();
  s.leftSeparation = LeftAxisSeparation->value();
  s.leftMargin = LeftAxisSize->value();
  s.bottomFontSize = BottomAxisFontSize->value();
  s.bottomSeparation = BottomAxisSeparation->value();
  s.bottomMargin = BottomAxisSize->value();
  s.marksFontSize = MarksFontSize->value();
  s.marksDistance = MarksDistance->value();
  s.classLower = chartOptNumber(MinY, s.classLower);
  s.classUpper = chartOptNumber(MaxY, s.classUpper);
  s.classWidth = chartOptNumber(IncY, s.classWidth);
  return s;
}

// The class limits are put back to the stored values, so typed limits reach the chart only in
// done(). An axis maximum that is not above the minimum puts both back: after 0..100 has been
// applied, a typed maximum of -5 sends 0 and 100 again.
void TChartOptions::ApplyChartConfig() {
  if (filling_ || !target_) return;
  ChartOptionsState s = State();
  // The classes are counted again when the dialog closes.
  s.classLower = state_.classLower;
  s.classUpper = state_.classUpper;
  s.classWidth = state_.classWidth;
  if (s.maximum <= s.minimum) {
    s.minimum = state_.minimum;
    s.maximum = state_.maximum;
  }
  // state_ is updated before the target call, so the next State() falls back to the values just
  // applied.
  state_ = s;
  target_->ApplyChartOptions(s);
  refreshEnabled();
}

// Runs for every way of closing while a histogram's classes are shown. Invalid limits, such as a
// width of 0, show a message and return without closing. Valid ones are copied into state_, and
// the whole of state_ (the last applied values) is applied again with them.
void TChartOptions::done(int result) {
  if (target_ && state_.classesShown) {
    const ChartOptionsState s = State();
    if (!ValidClassLimits(s.classLower, s.classUpper, s.classWidth)) {
      ShowMessageText(tr("The class width must be above 0 and the maximum above the minimum."));
      return;
    }
    state_.classLower = s.classLower;
    state_.classUpper = s.classUpper;
    state_.classWidth = s.classWidth;
    target_->ApplyChartOptions(state_);
  }
  QDialog::done(result);
}

// --- Series order ------------------------------------------------------------------------

TOrderSeriesDlg::TOrderSeriesDlg(QWidget* parent) : QDialog(parent) {
  // Two lists share one pair of arrows; the radio choice decides which list is shown and moved.
  setObjectName(QStringLiteral("OrderSeriesDlg"));
  setWindowTitle(tr("Order"));
  resize(215, 284);
  auto* layout = new QVBoxLayout(this);
  auto* choice = new QHBoxLayout;
  isValues = new QRadioButton(tr("Values"), this);
  isValues->setObjectName(QStringLiteral("isValues"));
  isSeries = new QRadioButton(tr("Series"), this);
  isSeries->setObjectName(QStringLiteral("isSeries"));
  isValues->setChecked(true);
  choice->addWidget(isValues);
  choice->addWidget(isSeries);
  layout->addLayout(choice);
  auto* body = new QHBoxLayout;
  ValuesList = new QListWidget(this);
  ValuesList->setObjectName(QStringLiteral("ValuesList"));
  SeriesList = new QListWidget(this);
  SeriesList->setObjectName(QStringLiteral("SeriesList"));
  body->addWidget(ValuesList, 1);
  body->addWidget(SeriesList, 1);
  auto* arrows = new QVBoxLayout;
  UpBtn = new QToolButton(this);
  UpBtn->setObjectName(QStringLiteral("UpBtn"));
  UpBtn->setArrowType(Qt::UpArrow);
  DownBtn = new QToolButton(this);
  DownBtn->setObjectName(QStringLiteral("DownBtn"));
  DownBtn->setArrowType(Qt::DownArrow);
  arrows->addStretch();
  arrows->addWidget(UpBtn);
  arrows->addWidget(DownBtn);
  arrows->addStretch();
  body->addLayout(arrows);
  layout->addLayout(body, 1);
  // Only isValues is connected: the two radio buttons are auto-exclusive, so choosing Series also
  // toggles isValues off.
  connect(isValues, &QRadioButton::toggled, this, [this] { refreshButtons(); });
  connect(ValuesList, &QListWidget::currentRowChanged, this, [this] { refreshButtons(); });
  connect(SeriesList, &QListWidget::currentRowChanged, this, [this] { refreshButtons(); });
  connect(UpBtn, &QToolButton::clicked, this, &TOrderSeriesDlg::UpBtnClick);
  connect(DownBtn, &QToolButton::clicked, this, &TOrderSeriesDlg::DownBtnClick);
}

// A choice is enabled only with at least two entries. With one series and three values, Series is
// disabled and Values is checked. If neither has two entries, Values stays checked.
void TOrderSeriesDlg::Reorder(SeriesOrderTarget* target) {
  target_ = target;
  SeriesList->clear();
  ValuesList->clear();
  if (!target_) return;
  SeriesList->addItems(target_->SeriesTitles());
  ValuesList->addItems(target_->ValueLabels());
  isValues->setEnabled(ValuesList->count() > 1);
  isSeries->setEnabled(SeriesList->count() > 1);
  if (!isValues->isEnabled() && isSeries->isEnabled()) isSeries->setChecked(true);
  if (!isSeries->isEnabled()) isValues->setChecked(true);
  refreshButtons();
}

// With no current row (-1), both arrows are disabled; Down needs a row no later than count - 2.
void TOrderSeriesDlg::refreshButtons() {
  const bool values = isValues->isChecked();
  ValuesList->setVisible(values);
  SeriesList->setVisible(!values);
  const QListWidget* list = values ? ValuesList : SeriesList;
  const int row = list->currentRow();
  UpBtn->setEnabled(row > 0);
  DownBtn->setEnabled(row >= 0 && row < list->count() - 1);
}

// A step that would leave the list is ignored. Moving row 2 up takes it out, inserts it at row 1
// and calls SwapValues(2, 1) or MoveSeries(2, 1); between neighbours a swap and a move give the
// same order.
void TOrderSeriesDlg::move(int step) {
  if (!target_) return;
  const bool values = isValues->isChecked();
  QListWidget* list = values ? ValuesList : SeriesList;
  const int from = list->currentRow(), to = from + step;
  if (from < 0 || to < 0 || to >= list->count()) return;
  QListWidgetItem* item = list->takeItem(from);
  list->insertItem(to, item);
  // Keeping the moved item current lets repeated clicks keep moving the same entry.
  list->setCurrentRow(to);
  if (values)
    target_->SwapValues(from, to);
  else
    target_->MoveSeries(from, to);
  refreshButtons();
}

void TOrderSeriesDlg::UpBtnClick() { move(-1); }
void TOrderSeriesDlg::DownBtnClick() { move(1); }

}  // namespace vx
