/*
 * Chart options dialog for one chart of the window, chosen by chart_, with tabs for code labels,
 * group labels, walls, title and 3D gradient. The constructor copies the window's current settings
 * for that chart, loads the stored values for chart_ and the gradient colours from the program ini
 * file, and fills the widgets while loading_ keeps their signals from writing back. It then
 * applies the settings once. After that, every widget change goes through SaveChartSetting, which
 * copies widget states into settings, refreshes enabling, publishes the gradient colours and
 * applies everything to the window at once. The destructor writes settings and gradient colours to
 * the ini file.
 */
#include "cooccurrence/PcoChartOptFrm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "cooccurrence/CorrespondenceFrm.h"
#include "cooccurrence/MapPageFrm.h"
#include "platform/IniFile.h"
#include "services/Folders.h"

namespace vx {

namespace {

// The button shows its colour through paintSwatch's style sheet, not through text.
QToolButton* colourButton(QWidget* parent, const QString& name) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setMinimumWidth(60);
  return b;
}

void paintSwatch(QToolButton* b, const QColor& c) {
  b->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

QCheckBox* box(QWidget* parent, const QString& name, const QString& text) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(name);
  return c;
}

}  // namespace

TPcoChartOpt::TPcoChartOpt(TPcoDLG* window, const QString& chart, QWidget* parent)
    : QDialog(parent), window_(window), chart_(chart) {
  setObjectName(QStringLiteral("PcoChartOpt"));
  setWindowTitle(tr("Chart Options"));
  // Colours are picked through this callback. An invalid result, as from a cancelled dialog,
  // leaves the colour unchanged in pickColour.
  chooseColour = [this](const QColor& current) {
    return QColorDialog::getColor(current, this, QString());
  };
  auto* layout = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  layout->addWidget(Pages);
  // The widgets are assigned to the member pointers passed by reference. The suffix keeps object
  // names apart, for example "MarksFont" and "MarksFont2".
  const auto labelPage = [&](const QString& title, QCheckBox*& transparent, QCheckBox*& frame,
                             QToolButton*& font, QToolButton*& colour, const QString& suffix) {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    transparent = box(page, QStringLiteral("MarksTransparent") + suffix, tr("Transparent label"));
    frame = box(page, QStringLiteral("MarksFrame") + suffix, tr("Border"));
    font = new QToolButton(page);
    font->setObjectName(QStringLiteral("MarksFont") + suffix);
    font->setText(tr("Font..."));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Background:"), page));
    colour = colourButton(page, QStringLiteral("MarksBackColor") + suffix);
    row->addWidget(colour);
    row->addStretch();
    v->addWidget(transparent);
    v->addWidget(frame);
    v->addWidget(font);
    v->addLayout(row);
    v->addStretch();
    Pages->addTab(page, title);
  };
  labelPage(tr("Code Labels"), MarksTransparent, MarksFrame, MarksFont, MarksBackColor, QString());
  labelPage(tr("Group Labels"), Marks2Transparent, Marks2Frame, Marks2Font, Marks2BackColor,
            QStringLiteral("2"));
  {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    WallsVisible = box(page, QStringLiteral("WallsVisible"), tr("Walls visible"));
    WallsTransparent = box(page, QStringLiteral("WallsTransparent"), tr("Transparent"));
    Dark3D = box(page, QStringLiteral("Dark3D"), tr("Dark 3D"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Background color:"), page));
    ChartColor = colourButton(page, QStringLiteral("ChartColor"));
    row->addWidget(ChartColor);
    row->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{WallsVisible, WallsTransparent, Dark3D})
      v->addWidget(w);
    v->addLayout(row);
    v->addStretch();
    // "&&" shows a literal "&", because a single "&" in the tab text marks a mnemonic.
    Pages->addTab(page, tr("Walls && Frame "));
  }
  {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    ShowTitle = box(page, QStringLiteral("ShowTitle"), tr("Show Title"));
    TitleFont = new QToolButton(page);
    TitleFont->setObjectName(QStringLiteral("TitleFont"));
    TitleFont->setText(tr("Font..."));
    TitleText = new QPlainTextEdit(page);
    TitleText->setObjectName(QStringLiteral("TitleText"));
    v->addWidget(ShowTitle);
    v->addWidget(TitleFont);
    v->addWidget(TitleText);
    Pages->addTab(page, tr("Title"));
  }
  {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    GradientEnabled = box(page, QStringLiteral("GradientEnabled"), tr("Enabled"));
    v->addWidget(GradientEnabled);
    // Builds a From/To pair of swatches whose object names join the prefix and name, for example
    // "FromFront" or "ToBack".
    const auto group = [&](const QString& title, QToolButton*& from, QToolButton*& to,
                           const QString& name) {
      auto* g = new QGroupBox(title, page);
      auto* h = new QHBoxLayout(g);
      h->addWidget(new QLabel(tr("From:"), g));
      from = colourButton(g, QStringLiteral("From") + name);
      h->addWidget(from);
      h->addWidget(new QLabel(tr("To:"), g));
      to = colourButton(g, QStringLiteral("To") + name);
      h->addWidget(to);
      v->addWidget(g);
    };
    group(tr("Front:"), FromFront, ToFront, QStringLiteral("Front"));
    group(tr("Back:"), FromBack, ToBack, QStringLiteral("Back"));
    v->addStretch();
    Pages->addTab(page, tr("3D Gradient"));
  }
  auto* buttons = new QHBoxLayout;
  SaveChartSettingBtn = new QPushButton(tr("Save chart setting"), this);
  SaveChartSettingBtn->hide();
  // There is no separate chart editor here: the dialog holds every option.
  AdvanceEditing = new QPushButton(tr("Advance editing"), this);
  AdvanceEditing->hide();
  auto* ok = new QPushButton(tr("OK"), this);
  buttons->addStretch();
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // Closes with result code 12 instead of Accepted, so the caller can tell the two apart.
  connect(AdvanceEditing, &QPushButton::clicked, this, [this] { done(12); });

  // Every toggle applies at once. SaveChartSetting ignores toggles while loading_ is set.
  for (QCheckBox* c : {MarksTransparent, MarksFrame, Marks2Transparent, Marks2Frame, WallsVisible,
                       WallsTransparent, Dark3D, ShowTitle})
    connect(c, &QCheckBox::toggled, this, [this] { SaveChartSetting(); });
  connect(TitleText, &QPlainTextEdit::textChanged, this, [this] { SaveChartSetting(); });
  connect(MarksBackColor, &QToolButton::clicked, this,
          [this] { pickColour(MarksBackColor, settings.keywords.background, false); });
  connect(Marks2BackColor, &QToolButton::clicked, this,
          [this] { pickColour(Marks2BackColor, settings.groups.background, false); });
  connect(ChartColor, &QToolButton::clicked, this,
          [this] { pickColour(ChartColor, settings.background, false); });
  connect(FromFront, &QToolButton::clicked, this,
          [this] { pickColour(FromFront, gradient.fromFront, true); });
  connect(ToFront, &QToolButton::clicked, this,
          [this] { pickColour(ToFront, gradient.toFront, true); });
  connect(FromBack, &QToolButton::clicked, this,
          [this] { pickColour(FromBack, gradient.fromBack, true); });
  connect(ToBack, &QToolButton::clicked, this,
          [this] { pickColour(ToBack, gradient.toBack, true); });
  // The font reference is a member of settings, so it stays valid as long as the dialog lives. A
  // cancelled font dialog changes nothing.
  const auto fontButton = [this](QToolButton* b, QFont& font) {
    connect(b, &QToolButton::clicked, this, [this, &font] {
      bool ok = false;
      const QFont chosen = QFontDialog::getFont(&ok, font, this);
      if (!ok) return;
      font = chosen;
      SaveChartSetting();
    });
  };
  fontButton(MarksFont, settings.keywords.font);
  fontButton(Marks2Font, settings.groups.font);
  fontButton(TitleFont, settings.titleFont);
  // Mirrors the window's Gradient2D for "Chart1" and Gradient3D for any other chart. This is
  // skipped while loading, so filling the box does not push its value back.
  connect(GradientEnabled, &QCheckBox::toggled, this, [this](bool on) {
    if (loading_ || !window_) return;
    (chart_ == QLatin1String("Chart1") ? window_->Gradient2D : window_->Gradient3D)->setChecked(on);
    SaveChartSetting();
  });

  // The gradient colours are reset to the shared values before the ini file overlays them. The
  // window's chart settings are taken first and the stored ones loaded over them.
  const TIniFile ini(programFolders().ProgramIniFile);
  gradient = PcoGradientColours();
  LoadGradientColours(ini, gradient);
  LoadChartSetting();
  settings.Load(ini, chart_);
  // Without this flag, each setChecked below would run SaveChartSetting while later boxes still
  // hold their defaults, and those defaults would overwrite settings.
  loading_ = true;
  if (window_)
    GradientEnabled->setChecked(
        (chart_ == QLatin1String("Chart1") ? window_->Gradient2D : window_->Gradient3D)
            ->isChecked());
  MarksTransparent->setChecked(settings.keywords.transparent);
  MarksFrame->setChecked(settings.keywords.frame);
  Marks2Transparent->setChecked(settings.groups.transparent);
  Marks2Frame->setChecked(settings.groups.frame);
  WallsVisible->setChecked(settings.wallVisible);
  WallsTransparent->setChecked(settings.wallTransparent);
  Dark3D->setChecked(settings.wall3D);
  ShowTitle->setChecked(settings.showTitle);
  TitleText->setPlainText(settings.title);
  showColours();
  loading_ = false;
  // One apply after loading, so the window and the enabled states match the loaded values.
  SaveChartSetting();
}

// Saving in the destructor writes the settings however the dialog is closed.
TPcoChartOpt::~TPcoChartOpt() { SaveSettings(); }

void TPcoChartOpt::LoadChartSetting() {
  if (!window_) return;
  // "Chart2" selects the second chart's settings; any other name selects the first.
  settings = window_->chartSettings(chart_ == QLatin1String("Chart2"));
}

void TPcoChartOpt::showColours() {
  paintSwatch(MarksBackColor, settings.keywords.background);
  paintSwatch(Marks2BackColor, settings.groups.background);
  paintSwatch(ChartColor, settings.background);
  paintSwatch(FromFront, gradient.fromFront);
  paintSwatch(ToFront, gradient.toFront);
  paintSwatch(FromBack, gradient.fromBack);
  paintSwatch(ToBack, gradient.toBack);
}

void TPcoChartOpt::SaveChartSetting() {
  if (loading_) return;
  settings.keywords.transparent = MarksTransparent->isChecked();
  settings.keywords.frame = MarksFrame->isChecked();
  settings.groups.transparent = Marks2Transparent->isChecked();
  settings.groups.frame = Marks2Frame->isChecked();
  settings.wallVisible = WallsVisible->isChecked();
  settings.wallTransparent = WallsTransparent->isChecked();
  settings.wall3D = Dark3D->isChecked();
  settings.showTitle = ShowTitle->isChecked();
  settings.title = TitleText->toPlainText();
  FormActivate();
  // Assigning to the returned reference publishes the edited gradient colours to every later
  // reader.
  PcoGradientColours() = gradient;
  if (window_) window_->applyChartSettings(chart_ == QLatin1String("Chart2"), settings);
}

void TPcoChartOpt::FormActivate() {
  const PcoChartOptEnabling e = ChartOptionEnabling(settings);
  MarksFrame->setEnabled(e.keywordFrame);
  MarksBackColor->setEnabled(e.keywordBackground);
  Marks2Frame->setEnabled(e.groupFrame);
  Marks2BackColor->setEnabled(e.groupBackground);
  // Wall options also require WallsVisible to be enabled; its checked state is not consulted.
  WallsTransparent->setEnabled(WallsVisible->isEnabled() && e.wallTransparent);
  Dark3D->setEnabled(WallsVisible->isEnabled() && e.wallDark);
}

void TPcoChartOpt::pickColour(QToolButton* button, QColor& colour, bool gradientColour) {
  // With no callback the result is invalid, so the colour stays and only the swatch is repainted.
  const QColor chosen = chooseColour ? chooseColour(colour) : QColor();
  if (chosen.isValid()) colour = chosen;
  paintSwatch(button, colour);
  SaveChartSetting();
  // Gradient colours need the depth gradient redrawn: page 1 redraws the 3D one, and other pages
  // redraw the 2D one only when it is switched on.
  if (gradientColour && window_) {
    if (window_->PageControl->currentIndex() == 1)
      window_->ApplyDepthGradient3D();
    else if (window_->Gradient2D->isChecked())
      window_->ApplyDepthGradient2D();
  }
}

void TPcoChartOpt::SaveSettings() {
  TIniFile ini(programFolders().ProgramIniFile);
  // Autoflush off, so both Save calls are buffered and written in the single UpdateFile below.
  ini.setAutoFlush(false);
  settings.Save(ini, chart_);
  SaveGradientColours(ini, gradient);
  try {
    ini.UpdateFile();
  } catch (const std::exception&) {
    // An unwritable settings file keeps the old look for the next window.
  }
}

}  // namespace vx
