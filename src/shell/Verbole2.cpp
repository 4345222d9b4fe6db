/*
 * Builds and runs the program's main window: a tabbed pager of analysis pages, a Text Processing
 * page whose controls read and write the shared text settings directly, a Frequency page with
 * collapsible side panels, and a status bar with a progress gauge and stop button. The constructor
 * builds menus, pages and status bar, then publishes the window to program-wide hook tables
 * (status sink, window placement, project caption), which the destructor clears again. Most work
 * beyond layout goes through named hooks in mainWindowHooks(), called on page changes, activations
 * and key presses. currentPage_ follows the tab widget, and switchingPage_ mutes its signal during
 * changes made in code, so MainNotebookChange runs once per real change. The first activation runs
 * once, queued after the first show; later activations run only the lighter steps.
 */
#include "shell/Verbole2.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "classification/WordEmbedding.h"
#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "dictionaries/CategorizationModel.h"
#include "platform/IniFile.h"
#include "services/ControlLayoutFrm.h"
#include "services/FindFrm.h"
#include "services/Folders.h"
#include "services/GridHelpers.h"
#include "services/MessageFrm.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/ProgressFrm.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/ColorSchemes.h"
#include "shell/ColorSchemesFrm.h"
#include "shell/CommandLine.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyPageFrm.h"
#include "shell/FrequencyResults.h"
#include "shell/HandedOverData.h"
#include "shell/MainCommandsFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/MainStatusBar.h"
#include "shell/ModelBarFrm.h"
#include "shell/ProgramSettings.h"
#include "shell/SettingsFrm.h"
#include "shell/TextProcessingOptions.h"
#include "shell/WordGridFrm.h"

namespace vx {
namespace {

// Holds the single registered main window. QPointer resets itself to null when the window is
// destroyed, so Form1() returns null rather than a dangling pointer once the window is gone.
QPointer<TForm1>& mainWindowPointer() {
  static QPointer<TForm1> window;
  return window;
}

// The pages' colours: the page colour is what dialogs paint with.
const QColor kPageColor(0xF3, 0xF6, 0xFB);
// Fallback tab background, used by applyPageColours when the active colour scheme gives no valid
// tabBackground. kPageColor above plays the same role for the page colour.
const QColor kTabColor(0xDD, 0xE7, 0xF3);
// Application hint colour, a pale yellow.
const QColor kHintColor(0xFF, 0xFF, 0xD9);

// A caption written bottom to top, for the collapsed side panels.
class Verbole2VerticalLabel : public QWidget {
 public:
  // The text is drawn rotated, so the minimum width is one line height plus padding, and the
  // minimum height is the caption's advance length plus padding. The whole caption therefore fits
  // in the collapsed strip.
  Verbole2VerticalLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setMinimumWidth(fontMetrics().height() + 4);
    setMinimumHeight(fontMetrics().horizontalAdvance(text_) + 8);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Moves the origin to the point where the rotated baseline starts. x is the centre plus half
    // the ascent, so the glyphs sit centred across the strip. y is the centre plus half the text
    // length, so drawing upward from there ends half a length above the centre.
    painter.translate(width() / 2 + fontMetrics().ascent() / 2 - 1,
                      height() / 2 + fontMetrics().horizontalAdvance(text_) / 2);
    // A rotation of -90 degrees makes the text run from bottom to top.
    painter.rotate(-90);
    painter.drawText(0, 0, text_);
  }

 private:
  QString text_;
};

// Each page host is an empty widget with a margin-free QVBoxLayout. buildFrequencyPage and
// buildTextProcessingPage static_cast page->layout() to QVBoxLayout and rely on that layout type.
QWidget* hostPage(const QString& name) {
  auto* page = new QWidget;
  page->setObjectName(name);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return page;
}

QLabel* label(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  // Plain text, so captions that contain markup-like characters are shown literally and are not
  // parsed as rich text.
  l->setTextFormat(Qt::PlainText);
  return l;
}

}  // namespace

// Returns null before the window is constructed and after it is destroyed. Callers such as the
// AdjustSelectionVar hook check for that.
TForm1* Form1() { return mainWindowPointer(); }

// Takes a snapshot of the status widgets for program-wide routines. With no window it returns a
// default-constructed struct. The three panels match the three QLabels created in buildStatusBar.
MainStatusControls mainStatusControls() {
  MainStatusControls c;
  TForm1* w = Form1();
  if (!w) return c;
  c.StatusBar = w->statusBar();
  for (int i = 0; i < 3; ++i) c.Panels[i] = w->StatusPanels[i];
  c.Gauge1 = w->Gauge1;
  c.StopButton = w->StopButton;
  return c;
}

// The order of steps matters. buildMenus creates `commands`, which connectServices uses.
// buildStatusBar must come before connectServices, which copies StatusPanels, Gauge1 and
// StopButton. FormCreate runs last because it fills controls that buildPages created.
TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setObjectName("Form1");
  setWindowTitle("Verbolex 2024");
  // Registered before anything is built, so code reached during construction through Form1()
  // already finds this window.
  mainWindowPointer() = this;
  buildMenus();
  buildPages();
  buildStatusBar();
  resize(1280, 800);
  // An application-wide filter sees key events for every widget. eventFilter keeps only those
  // whose top-level window is this one.
  qApp->installEventFilter(this);  // the window previews keys
  connectServices();
  FormCreate();
}

// Tears down in reverse. The key filter goes first, so no key reaches a half-destroyed window. The
// services are disconnected, so hooks that captured `this` stop running. The global pointer is
// cleared only if it still names this window.
TForm1::~TForm1() {
  qApp->removeEventFilter(this);
  FormDestroy();
  disconnectServices();
  if (mainWindowPointer() == this) mainWindowPointer() = nullptr;
}

// What the program-wide routines reach of this window: the status bar, the
// placement kept by the settings, the option controls after a load.
void TForm1::connectServices() {
  // Each hook installed below captures `this`. disconnectServices resets the ones it owns to null
  // before the window dies.
  SetMainForm(this);
  StatusBarWidgets widgets;
  widgets.Window = this;
  for (int i = 0; i < 3; ++i) widgets.Panels[i] = StatusPanels[i];
  widgets.Gauge1 = Gauge1;
  widgets.StopButton = StopButton;
  // The case count's caption starts from the window's own caption (program,
  // version, data), which UpdateMainCaption keeps.
  setStatusBarSink(WidgetStatusBarSink(widgets, {}, [] { return mainState().MainCaption; }));

  ProgramSettingsHooks& settings = programSettingsHooks();
  // The saved geometry is applied only when both saved width and height are positive. A zero or
  // negative size leaves the current geometry in place. KeepFormOnScreens then pulls the window
  // onto an existing monitor, and maximizing comes last so the normal geometry is already set.
  settings.applyPlacement = [this] {
    const MainWindowValues& mw = windowSettings().mainWindow;
    if (mw.Width > 0 && mw.Height > 0) setGeometry(mw.Left, mw.Top, mw.Width, mw.Height);
    KeepFormOnScreens(this);
    if (mw.Maximized) showMaximized();
  };
  // When the window is maximized its normal geometry is stored, so a later restore gets the
  // un-maximized size and position, plus the maximized flag on its own. dropPanelWidth_ is saved
  // with the geometry.
  settings.beforeSave = [this] {
    MainWindowValues& mw = windowSettings().mainWindow;
    const QRect r = isMaximized() ? normalGeometry() : geometry();
    mw.Maximized = isMaximized();
    mw.Width = r.width();
    mw.Height = r.height();
    mw.Top = r.top();
    mw.Left = r.left();
    mw.DropPanel = dropPanelWidth_;
  };
  // After settings are loaded, every bound control re-reads its value through the refreshers.
  settings.settingsLoaded = [this] { RefreshOptionControls(); };
  // Pending events are processed between leaving and re-entering the maximized state, so the
  // normal state is handled before the window is maximized again.
  settings.restoreWindowState = [this] {
    showNormal();
    QCoreApplication::processEvents();
    showMaximized();
  };

  // The project window's open, save and close reach the caption and the tabs.
  ProjectPackageHooks& project = projectPackageHooks();
  // Opening or saving a project shows its file name in the caption and recomputes the visible
  // tabs. Clearing the project empties the name and recomputes the tabs the same way.
  project.UpdateMainCaption = [this] {
    mainState().DataDisplayName = projectState().ProjectFileName;
    UpdateMainCaption();
    RefreshTabs();
  };
  project.ClearProjectResults = [this] {
    mainState().DataDisplayName.clear();
    UpdateMainCaption();
    RefreshTabs();
  };

  // Services of the Text Processing options the start-up calls.
  commands->connectServices();

  MainWindowHooks& h = mainWindowHooks();
  // Each of these defaults is installed only when the hook is still empty, so a hook set elsewhere
  // beforehand is kept.
  if (!h.ForceEnglishStemmer)
    h.ForceEnglishStemmer = [] { vx::ForceEnglishStemmer(mainState().StemmerLanguages); };
  if (!h.NotifyDictionaryChanged)
    h.NotifyDictionaryChanged = [] { currentModel().NotifyDictionaryChanged(); };
  if (!h.AdjustSelectionVar)
    h.AdjustSelectionVar = [] {
      // The window is reached through Form1() rather than by capturing this. The hook does nothing
      // when there is no window or no combo named MaxItemCriteria (the name set by boundIndex).
      TForm1* window = Form1();
      auto* criteria = window ? window->control<QComboBox>("MaxItemCriteria") : nullptr;
      if (!criteria) return;
      QStringList entries;
      for (int i = 0; i < criteria->count(); ++i) entries << criteria->itemText(i);
      // The entries are handed over as a list, and the combo is then refilled from that list.
      vx::AdjustSelectionVar(entries);
      // Without the blocker, clear() and addItems() would fire currentIndexChanged. addItems would
      // select index 0, which boundIndex's handler would write into MaxItemCriteria and report
      // through optionChanged. The saved index is put back after the refill instead.
      const QSignalBlocker block(criteria);
      criteria->clear();
      criteria->addItems(entries);
      criteria->setCurrentIndex(textSettings().MaxItemCriteria);
    };
  if (!h.ShowFindDialog)
    h.ShowFindDialog = [](int tag) {
      // The tag picks which list the find dialog searches (FormKeyDown chooses it per page).
      // exec() keeps the dialog modal until it closes.
      TFindDialog* find = FindDialog();
      find->Tag = tag;
      find->exec();
    };
}

void TForm1::disconnectServices() {
  // Undoes connectServices: the commands' own services first, then the status sink and the
  // settings and project hooks. The mainWindowHooks defaults installed there stay in place.
  commands->disconnectServices();
  setStatusBarSink({});
  ProgramSettingsHooks& settings = programSettingsHooks();
  settings.applyPlacement = nullptr;
  settings.beforeSave = nullptr;
  settings.settingsLoaded = nullptr;
  settings.restoreWindowState = nullptr;
  projectPackageHooks().UpdateMainCaption = nullptr;
  projectPackageHooks().ClearProjectResults = nullptr;
  SetMainForm(nullptr);
}

// ---------------------------------------------------------------------------
// Building

void TForm1::buildMenus() {
  // The File menu is built first and the main popup last, so the menu bar reads File, View,
  // Language, then whatever buildMainPopup adds.
  commands = new TMainCommands(this);
  commands->buildFileMenu(menuBar());

  QMenu* view = menuBar()->addMenu(tr("&View"));
  // The action group makes Explorer and Expert mutually exclusive check items. Expert starts
  // checked, matching the hidden Explorer pages.
  auto* modes = new QActionGroup(this);
  Explorer1 = view->addAction(tr("Explorer"));
  Explorer1->setObjectName("Explorer1");
  Expert1 = view->addAction(tr("Expert"));
  Expert1->setObjectName("Expert1");
  for (QAction* a : {Explorer1, Expert1}) {
    a->setCheckable(true);
    modes->addAction(a);
  }
  Expert1->setChecked(true);
  connect(Explorer1, &QAction::triggered, this, [this] { SetExplorerMode(true); });
  connect(Expert1, &QAction::triggered, this, [this] { SetExplorerMode(false); });

  LanguageMnu = menuBar()->addMenu(tr("&Language"));
  LanguageMnu->setObjectName("LanguageMnu");
  commands->buildMainPopup(menuBar());
}

void TForm1::buildPages() {
  // Document mode draws the pager without a frame around the pages.
  MainNotebook = new QTabWidget(this);
  MainNotebook->setObjectName("MainNotebook");
  MainNotebook->setDocumentMode(true);
  // The names are listed in tab order, so pages_[i] and tab i are the same page, and the Page*
  // constants index both.
  const char* names[MainPageCount] = {
      "PageData",           "PageDictionaries", "PageFrequency", "PageExtraction",
      "PageDendro",         "PageCrosstab",     "PageKWIC",      "PageClassification",
      "PageExplorePhrases", "PageExploreTopics"};
  for (int i = 0; i < MainPageCount; ++i) {
    QWidget* page = hostPage(names[i]);
    pages_.push_back(page);
    MainNotebook->addTab(page, tr(MainPageCaption(i)));
  }
  // The Explorer pages show only in Explorer mode.
  MainNotebook->setTabVisible(PageExplorePhrases, false);
  MainNotebook->setTabVisible(PageExploreTopics, false);
  buildTextProcessingPage(pages_[PageDictionaries]);
  buildFrequencyPage(pages_[PageFrequency]);
  buildExtractionPage(pages_[PageExtraction]);
  setCentralWidget(MainNotebook);

  // The button is a floating child of the pager, not a tab. placeExpertButton positions it, and
  // resizeEvent repositions it. It shows only in Explorer mode.
  ExpertBtn = new QPushButton(tr("Switch to Expert Mode"), MainNotebook);
  ExpertBtn->setObjectName("ExpertBtn");
  ExpertBtn->adjustSize();
  ExpertBtn->hide();
  connect(ExpertBtn, &QPushButton::clicked, this, [this] { SetExplorerMode(false); });

  connect(MainNotebook, &QTabWidget::currentChanged, this, [this](int index) {
    // Returns early while code switches the page itself (switchingPage_), when the index is -1 (no
    // tab), and when the tab is already the tracked page.
    if (switchingPage_ || index < 0 || index == currentPage_) return;
    const int previous = currentPage_;
    // MainNotebookChanging: leaving the Data page asks for new work texts,
    // even when the change is then refused.
    if (previous == PageData) programState().LastWorkTableSignature.clear();
    const MainWindowHooks& h = mainWindowHooks();
    // An unset PipelineRunning hook counts as no running pipeline.
    const bool pipeline = h.PipelineRunning && h.PipelineRunning();
    const bool allowed = PageChangeAllowed(mainState().ProgramReady,
                                           StopButton && StopButton->isVisible(), pipeline);
    // Buttons are refreshed whether or not the change is allowed.
    CallHook(h.RefreshButtons);
    if (!allowed) {
      // The previous tab is restored with switchingPage_ set, so this handler ignores the signal
      // that setCurrentIndex fires. currentPage_ keeps the old page.
      switchingPage_ = true;
      MainNotebook->setCurrentIndex(previous);
      switchingPage_ = false;
      return;
    }
    currentPage_ = index;
    MainNotebookChange(previous);
  });
}

void TForm1::buildFrequencyPage(QWidget* page) {
  // The tool bar sits above the panels; it is built once the grid exists.
  auto* barRow = new QHBoxLayout;
  barRow->setContentsMargins(0, 0, 0, 0);
  // Relies on hostPage's QVBoxLayout. The bar row is added first, so it sits above the splitter.
  static_cast<QVBoxLayout*>(page->layout())->addLayout(barRow);
  FrequencySplitter = new QSplitter(Qt::Horizontal, page);
  FrequencySplitter->setObjectName("FrequencySplitter");
  // Panes never collapse to zero. The collapsed look comes from setting a pane to
  // kCollapsedPanelWidth, which is also each side panel's minimum width.
  FrequencySplitter->setChildrenCollapsible(false);
  static_cast<QVBoxLayout*>(page->layout())->addWidget(FrequencySplitter, 1);

  // The left pane is a narrow strip holding the open button and a vertical caption.
  // OpenLeftPanelBtnClick widens it to dropPanelWidth_.
  DropPanel = new QWidget(FrequencySplitter);
  DropPanel->setObjectName("DropPanel");
  auto* dropLayout = new QVBoxLayout(DropPanel);
  dropLayout->setContentsMargins(0, 0, 0, 0);
  OpenLeftPanelBtn = new QPushButton(QStringLiteral("»"), DropPanel);
  OpenLeftPanelBtn->setObjectName("OpenLeftPanelBtn");
  OpenLeftPanelBtn->setFixedWidth(kCollapsedPanelWidth);
  dropLayout->addWidget(OpenLeftPanelBtn);
  dropLayout->addWidget(new Verbole2VerticalLabel(tr("Dictionaries"), DropPanel));
  dropLayout->addStretch();
  DropPanel->setMinimumWidth(kCollapsedPanelWidth);
  connect(OpenLeftPanelBtn, &QPushButton::clicked, this, &TForm1::OpenLeftPanelBtnClick);

  // Tabs at the bottom switch between the Included and Leftover lists. One WordGrid serves both:
  // NotebookChange moves it into the host of the selected tab.
  Notebook = new QTabWidget(FrequencySplitter);
  Notebook->setObjectName("Notebook");
  Notebook->setTabPosition(QTabWidget::South);
  PageIncluded = hostPage("PageIncluded");
  PageLeftover = hostPage("PageLeftover");
  Notebook->addTab(PageIncluded, tr("Included"));
  Notebook->addTab(PageLeftover, tr("Leftover words"));
  WordGrid = new TWordGrid(PageIncluded);
  PageIncluded->layout()->addWidget(WordGrid);
  // The tool bar takes the grid, so it is created after it. It goes into barRow, which was already
  // placed above the splitter.
  FrequencyBar = new TFrequencyPage(WordGrid, page);
  FrequencyBar->setObjectName("FrequencyBar");
  barRow->addWidget(ScrollingBar(FrequencyBar, page), 1);
  // A tab click counts as a user change (fromUser = true).
  connect(Notebook, &QTabWidget::currentChanged, this, [this] { NotebookChange(true); });

  RightPanel = new QWidget(FrequencySplitter);
  RightPanel->setObjectName("RightPanel");
  auto* rightLayout = new QVBoxLayout(RightPanel);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  auto* buttons = new QHBoxLayout;
  // The close (») and open («) buttons share one row. Only one is visible at a time: close while
  // the notebook shows, open while it is collapsed.
  CloseRightPanelBtn = new QPushButton(QStringLiteral("»"), RightPanel);
  CloseRightPanelBtn->setObjectName("CloseRightPanelBtn");
  OpenRightPanelBtn = new QPushButton(QStringLiteral("«"), RightPanel);
  OpenRightPanelBtn->setObjectName("OpenRightPanelBtn");
  for (QPushButton* b : {CloseRightPanelBtn, OpenRightPanelBtn}) {
    b->setFixedWidth(kCollapsedPanelWidth);
    buttons->addWidget(b);
  }
  OpenRightPanelBtn->hide();
  buttons->addStretch();
  rightLayout->addLayout(buttons);
  RightNotebook = new QTabWidget(RightPanel);
  RightNotebook->setObjectName("RightNotebook");
  PageComparisons = hostPage("PageComparisons");
  PageSuggestions = hostPage("PageSuggestions");
  RightNotebook->addTab(PageComparisons, tr("Comparisons"));
  RightNotebook->addTab(PageSuggestions, tr("Suggestions"));
  rightLayout->addWidget(RightNotebook);
  RightPanel->setMinimumWidth(kCollapsedPanelWidth);
  connect(CloseRightPanelBtn, &QPushButton::clicked, this, &TForm1::CloseRightPanelBtnClick);
  connect(OpenRightPanelBtn, &QPushButton::clicked, this, &TForm1::OpenRightPanelBtnClick);
  connect(RightNotebook, &QTabWidget::currentChanged, this,
          [](int index) { CallHook(mainWindowHooks().RightNotebookChange, index); });
  // After each drag, RightPanelResize may snap the right pane and flip which button shows.
  connect(FrequencySplitter, &QSplitter::splitterMoved, this, [this] {
    RightPanelResize();
    CallHook(mainWindowHooks().RefreshButtons);
  });

  // Only the middle pane stretches, so a window resize goes to the word grid and the side panels
  // keep their widths.
  FrequencySplitter->setStretchFactor(1, 1);
  // Initial sizes are the collapsed left strip, 800 for the middle and the right pane's minimum.
  // firstActivation later sets the right pane to 40% of the window width.
  FrequencySplitter->setSizes({kCollapsedPanelWidth, 800, kRightPanelMinWidth});
  // The tool bar asks for the active main page through this callback rather than storing it.
  FrequencyBar->install(this, Notebook, [this] { return activePage(); });
}

void TForm1::buildExtractionPage(QWidget* page) {
  FNotebook = new QTabWidget(page);
  FNotebook->setObjectName("FNotebook");
  // The tab order matters: FormKeyDown maps FNotebook indexes 0, 1 and 2 to find tags, so Topics,
  // Phrases and Named Entities must stay first, second and third. "&&" in a caption shows one
  // literal ampersand.
  const struct {
    const char* name;
    const char* caption;
  } tabs[] = {{"TopicsPage", "Topics"},
              {"PagePhrase", "Phrases"},
              {"PageNER", "Named Entities"},
              {"PageMisspellings", "Misspellings && Unknowns"}};
  for (const auto& t : tabs) FNotebook->addTab(hostPage(t.name), tr(t.caption));
  page->layout()->addWidget(FNotebook);
  connect(FNotebook, &QTabWidget::currentChanged, this,
          [](int index) { CallHook(mainWindowHooks().FNotebookChange, index); });
}

void TForm1::buildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar");
  for (int i = 0; i < 3; ++i) {
    // Panel 0 gets stretch factor 1 and a 300-pixel minimum. The other two are fixed at 180
    // minimum, so extra status bar width goes to the first panel.
    StatusPanels[i] = new QLabel(bar);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    StatusPanels[i]->setTextFormat(Qt::PlainText);
    StatusPanels[i]->setMinimumWidth(i == 0 ? 300 : 180);
    bar->addWidget(StatusPanels[i], i == 0 ? 1 : 0);
  }
  Gauge1 = new QProgressBar(bar);
  Gauge1->setObjectName("Gauge1");
  // The gauge runs 0 to 100. Both it and the Stop button are permanent widgets on the right and
  // stay hidden until shown by progress code.
  Gauge1->setRange(0, 100);
  Gauge1->setMaximumWidth(200);
  Gauge1->hide();
  bar->addPermanentWidget(Gauge1);
  StopButton = new QPushButton(tr("Stop"), bar);
  StopButton->setObjectName("StopButton");
  StopButton->hide();
  // The Stop button only requests a stop. Whatever runs must check for it.
  connect(StopButton, &QPushButton::clicked, this, [] { RequestStop(); });
  bar->addPermanentWidget(StopButton);
}

// --- Text Processing controls, bound to the settings object ------------------

QCheckBox* TForm1::boundCheck(QWidget* parent, const QString& name, const QString& caption,
                              bool* value) {
  // Binds a checkbox to a bool held elsewhere. The initial state comes from *value. The refresher
  // re-reads *value with signals blocked, so a refresh never writes back or calls optionChanged. A
  // user toggle writes *value, then reports the change under the control's object name. The
  // pointer is kept for the window's lifetime.
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  box->setChecked(*value);
  refreshers_.push_back([box, value] {
    const QSignalBlocker block(box);
    box->setChecked(*value);
  });
  connect(box, &QCheckBox::toggled, this, [this, name, value](bool on) {
    *value = on;
    optionChanged(name);
  });
  return box;
}

QSpinBox* TForm1::boundSpin(QWidget* parent, const QString& name, int minimum, int maximum,
                            int* value, int step) {
  // The range is applied before the value. A setting outside the range is shown clamped, but the
  // clamp is not written back: the valueChanged handler is connected afterwards and refreshers
  // block signals. For example, a stored StripNbWords of 5 shows as 10 until the user edits it.
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setRange(minimum, maximum);
  spin->setSingleStep(step);
  spin->setValue(*value);
  refreshers_.push_back([spin, value] {
    const QSignalBlocker block(spin);
    spin->setValue(*value);
  });
  connect(spin, &QSpinBox::valueChanged, this, [this, name, value](int v) {
    *value = v;
    optionChanged(name);
  });
  return spin;
}

// Every bound control funnels here with its object name, so a single hook learns which option
// changed.
void TForm1::optionChanged(const QString& name) { CallHook(mainWindowHooks().OptionChanged, name); }

void TForm1::RefreshOptionControls() {
  // Runs every refresher in creation order. It is called after settings load and after start-up
  // code changes settings directly.
  for (const auto& refresh : refreshers_) refresh();
}

void TForm1::buildTextProcessingPage(QWidget* page) {
  // All bindings below hold pointers into this settings object, and some refreshers capture the
  // reference t itself. The object must therefore outlive the window.
  TextProcessingSettings& t = textSettings();
  // The stemming preview beside the lists is widened or narrowed by its splitter.
  auto* split = new QSplitter(Qt::Horizontal, page);
  split->setObjectName("AdvSplitter1");
  split->setChildrenCollapsible(false);
  static_cast<QVBoxLayout*>(page->layout())->addWidget(split, 1);
  DictNotebook = new QTabWidget(split);
  DictNotebook->setObjectName("DictNotebook");
  split->addWidget(DictNotebook);
  MatchWordsPanel = new QWidget(split);
  MatchWordsPanel->setObjectName("MatchWordsPanel");
  MatchWordsPanel->setLayout(new QVBoxLayout);
  MatchWordsPanel->layout()->setContentsMargins(0, 0, 0, 0);
  MatchWordsPanel->setMinimumWidth(20);
  MatchWordsPanel->hide();  // until the stemming preview docks
  split->addWidget(MatchWordsPanel);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 0);
  // The lists get most of the width (1000 to 260) and all the stretch. The preview pane keeps its
  // width when the window grows.
  split->setSizes({1000, 260});

  // A combo box whose text is a settings string.
  auto boundText = [this](QWidget* parent, const QString& name, QString* value) {
    // The combo starts with no items. The refresher first looks for an entry whose valueRole data
    // equals the setting, then for an entry with that text. An unknown non-empty value is appended
    // as a new item. An empty value with no match selects index -1, which leaves the combo blank.
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    // An entry may stand for a value other than its text ("None": no weighting).
    constexpr int valueRole = Qt::UserRole + 1;
    refreshers_.push_back([combo, value] {
      const QSignalBlocker block(combo);
      int i = combo->findData(*value, valueRole);
      if (i < 0) i = combo->findText(*value);
      if (i < 0 && !value->isEmpty()) {
        combo->addItem(*value);
        i = combo->count() - 1;
      }
      combo->setCurrentIndex(i);
    });
    connect(combo, &QComboBox::currentTextChanged, this,
            [this, combo, name, value](const QString& text) {
              // The stored value is the entry's own valueRole data when it has one, otherwise its
              // text. An entry shown as "None" can therefore store a different value.
              const QVariant own = combo->currentData(valueRole);
              *value = own.isValid() ? own.toString() : text;
              optionChanged(name);
            });
    return combo;
  };
  auto boundIndex = [this](QWidget* parent, const QString& name, const QStringList& items,
                           int* value) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    // The saved index is set before currentIndexChanged is connected, so building the combo does
    // not report a change.
    combo->setCurrentIndex(*value);
    refreshers_.push_back([combo, value] {
      const QSignalBlocker block(combo);
      combo->setCurrentIndex(*value);
    });
    connect(combo, &QComboBox::currentIndexChanged, this, [this, name, value](int index) {
      // Index -1 appears when the combo is emptied, for example during a refill. It is ignored, so
      // the setting keeps its value.
      if (index < 0) return;
      *value = index;
      optionChanged(name);
    });
    return combo;
  };
  auto boundEdit = [this](QWidget* parent, const QString& name, QString* value) {
    // textEdited fires only for user edits, not for setText, so only typing writes the setting.
    auto* edit = new QLineEdit(*value, parent);
    edit->setObjectName(name);
    refreshers_.push_back([edit, value] {
      const QSignalBlocker block(edit);
      edit->setText(*value);
    });
    connect(edit, &QLineEdit::textEdited, this, [this, name, value](const QString& text) {
      *value = text;
      optionChanged(name);
    });
    return edit;
  };
  // Two radio buttons: the first one checked is `*first`.
  auto boundRadios = [this](QWidget* parent, const QString& name1, const QString& caption1,
                            const QString& name2, const QString& caption2, bool* first) {
    // Only the first button's toggled signal is connected. The buttons are exclusive in their
    // group, so checking the second unchecks the first, which fires toggled(false) and stores
    // *first = false. Either way the change is reported under name1.
    auto* a = new QRadioButton(caption1, parent);
    auto* b = new QRadioButton(caption2, parent);
    a->setObjectName(name1);
    b->setObjectName(name2);
    auto* group = new QButtonGroup(parent);
    group->addButton(a);
    group->addButton(b);
    (*first ? a : b)->setChecked(true);
    refreshers_.push_back([a, b, first] {
      const QSignalBlocker blockA(a), blockB(b);
      (*first ? a : b)->setChecked(true);
    });
    connect(a, &QRadioButton::toggled, this, [this, name1, first](bool on) {
      *first = on;
      optionChanged(name1);
    });
    return std::make_pair(a, b);
  };
  auto tab = [this](const char* name, const char* caption) {
    // Tabs are added in call order: Language, Preprocessing, Substitution, Exclusion,
    // Categorization, Postprocessing. The DictNotebook constants used in FormKeyDown and
    // firstActivation select tabs by this order.
    auto* w = new QWidget;
    w->setObjectName(name);
    DictNotebook->addTab(w, tr(caption));
    return w;
  };

  // Language.
  QWidget* language = tab("PageLanguage", "Language");
  auto* lang = new QFormLayout(language);
  // Kept as a member because FormCreate replaces its items with the stemmer language list.
  StemmingLanguage = boundText(language, "StemmingLanguage", &t.StemmingLanguage);
  lang->addRow(boundCheck(language, "StemmingActive", tr("Stemming:"), &t.StemmingActive),
               StemmingLanguage);
  lang->addRow(
      boundCheck(language, "LemmatizationActive", tr("Lemmatization:"), &t.LemmatizationActive),
      boundText(language, "LemmatizationList", &t.LemmatizationList));
  lang->addRow(boundCheck(language, "CaseSensitive", tr("Case sensitive"), &t.CaseSensitive));
  auto* speller = new QGroupBox(tr("Speller options:"), language);
  auto* spellLayout = new QVBoxLayout(speller);
  DictionaryList = new QListWidget(speller);
  DictionaryList->setObjectName("DictionaryList");
  spellLayout->addWidget(DictionaryList);
  spellLayout->addWidget(boundCheck(speller, "IgnoreNumbers", tr("Ignore words containing numbers"),
                                    &t.IgnoreNumbers));
  spellLayout->addWidget(
      boundCheck(speller, "IgnoreUppercase", tr("Ignore words in uppercase"), &t.IgnoreUppercase));
  lang->addRow(speller);
  // Rebuilds the list from the dictionaries found at start-up. A name is checked when the setting
  // contains it. Signals are blocked so the rebuild does not fire itemChanged and rewrite the
  // setting.
  refreshers_.push_back([this, &t] {
    const QSignalBlocker block(DictionaryList);
    DictionaryList->clear();
    for (const QString& name : mainState().SpellingDictionaries) {
      auto* item = new QListWidgetItem(name, DictionaryList);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(t.DictionaryList.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
  });
  // The name is removed first and re-added only when checked, so it never appears twice. The
  // setting keeps checked names in the order they were checked.
  connect(DictionaryList, &QListWidget::itemChanged, this, [this, &t](QListWidgetItem* item) {
    t.DictionaryList.removeAll(item->text());
    if (item->checkState() == Qt::Checked) t.DictionaryList << item->text();
    optionChanged("DictionaryList");
  });

  // Preprocessing.
  QWidget* pre = tab("PagePreprocessing", "Preprocessing");
  auto* preLayout = new QFormLayout(pre);
  preLayout->addRow(
      boundCheck(pre, "PreprocessingActive", tr("Preprocessor:"), &t.PreprocessingActive),
      boundText(pre, "PreprocessingList", &t.PreprocessingList));
  preLayout->addRow(label(tr("Embedded in words:"), pre),
                    boundEdit(pre, "ValidChar2", &t.ValidChar2));
  preLayout->addRow(label(tr("Anywhere:"), pre), boundEdit(pre, "ValidChar3", &t.ValidChar3));
  preLayout->addRow(
      boundCheck(pre, "ProcessNumeric", tr("Accept &numeric characters"), &t.ProcessNumeric));
  preLayout->addRow(
      boundCheck(pre, "InBraces", tr("Don't process text within &braces"), &t.InBraces));
  preLayout->addRow(
      boundCheck(pre, "InBracket", tr("Process &only text within brackets"), &t.InBracket));
  preLayout->addRow(
      boundCheck(pre, "IgnoreBracket", tr("Don't process text within brackets"), &t.IgnoreBracket));
  preLayout->addRow(
      boundCheck(pre, "isConvertEmojis", tr("Convert Emojis to text"), &t.isConvertEmojis));
  {
    auto* line = new QHBoxLayout;
    line->addWidget(
        boundCheck(pre, "RemoveDuplicates", tr("Ignore duplicate:"), &t.RemoveDuplicates));
    auto radios = boundRadios(pre, "isDuplicateDocuments", tr("Documents"), "isDuplicateParagraphs",
                              tr("Paragraphs"), &t.isDuplicateDocuments);
    line->addWidget(radios.first);
    line->addWidget(radios.second);
    line->addStretch();
    preLayout->addRow(line);
  }
  {
    auto* line = new QHBoxLayout;
    line->addWidget(boundCheck(pre, "isStripping", tr("Analyze the first"), &t.isStripping));
    // Steps of 10 words between 10 and 10000.
    line->addWidget(boundSpin(pre, "StripNbWords", 10, 10000, &t.StripNbWords, 10));
    line->addWidget(label(tr("words."), pre));
    line->addWidget(boundCheck(pre, "StripToParagraph", tr("Up to the end of the paragraph"),
                               &t.StripToParagraph));
    line->addStretch();
    preLayout->addRow(line);
  }
  preLayout->addRow(
      boundCheck(pre, "isRemoveURL", tr("Ignore URLs (http, https and ftp)"), &t.isRemoveURL));
  preLayout->addRow(boundCheck(pre, "isRemoveSpeechTurn",
                               tr("Ignore speaker designations in transcripts"),
                               &t.isRemoveSpeechTurn));
  {
    auto* line = new QHBoxLayout;
    QCheckBox* filter =
        boundCheck(pre, "isTextFilter", tr("Filter on words/phrases"), &t.isTextFilter);
    // The label shows the current filter text. Its visibility follows the checkbox at once through
    // the signal, and the refresher updates both text and visibility after a load.
    QLabel* filterLabel = label(t.TextFilterLbl, pre);
    filterLabel->setObjectName("TextFilterLbl");
    filterLabel->setVisible(t.isTextFilter);
    connect(filter, &QCheckBox::toggled, filterLabel, &QWidget::setVisible);
    refreshers_.push_back([filterLabel, &t] {
      filterLabel->setText(t.TextFilterLbl);
      filterLabel->setVisible(t.isTextFilter);
    });
    line->addWidget(filter);
    line->addWidget(filterLabel);
    line->addStretch();
    preLayout->addRow(line);
  }
  preLayout->addRow(label(tr("Weighting variable:"), pre),
                    boundText(pre, "WeightVarList", &t.WeightVarList));
  preLayout->addRow(boundCheck(pre, "NewIncludeMissing", tr("Include cases with missing values"),
                               &t.NewIncludeMissing));
  {
    auto* line = new QHBoxLayout;
    line->addWidget(boundCheck(pre, "SampleOnly", tr("Random &sample: "), &t.SampleOnly));
    // Sample size as a percentage, from 1 to 100.
    line->addWidget(boundSpin(pre, "SkipPCT", 1, 100, &t.SkipPCT));
    line->addWidget(label(tr("percent"), pre));
    line->addStretch();
    preLayout->addRow(line);
  }

  // Substitution, exclusion and categorization lists.
  QWidget* substitution = tab("PageSubstitution", "Substitution");
  // Substitution pairs in two columns, with the last column taking the spare width.
  SubGrid = new QTableWidget(1, 2, substitution);
  SubGrid->setObjectName("SubGrid");
  SubGrid->horizontalHeader()->setStretchLastSection(true);
  (new QVBoxLayout(substitution))->addWidget(SubGrid);

  QWidget* exclusion = tab("PageExclusion", "Exclusion");
  EListBox = new QListWidget(exclusion);
  EListBox->setObjectName("EListBox");
  (new QVBoxLayout(exclusion))->addWidget(EListBox);

  QWidget* categorization = tab("PageCategorization", "Categorization");
  auto* catLayout = new QHBoxLayout(categorization);
  auto* treeSide = new QVBoxLayout;
  // The model bar is given both the page and the Categorization tab. The category tree comes back
  // as ListBox, and its side of the tab gets stretch factor 1.
  InstallModelBar(this, page, categorization, treeSide);
  ListBox = InstallCategoryTree(this, categorization, treeSide);
  catLayout->addLayout(treeSide, 1);
  auto* catOptions = new QVBoxLayout;
  catOptions->addWidget(
      boundCheck(categorization, "CategorizationActive", tr("Active"), &t.CategorizationActive));
  // Kept as a member. firstActivation sets the CanSelect setting to false after the command line
  // is handled.
  CanSelect = boundCheck(categorization, "CanSelect", tr("Select items"), &t.CanSelect);
  catOptions->addWidget(CanSelect);
  catOptions->addWidget(
      boundCheck(categorization, "DragDrop", tr("&Drag && drop editing"), &t.DragDrop));
  catOptions->addWidget(boundCheck(categorization, "ViewDef", tr("View definition"), &t.ViewDef));
  catOptions->addWidget(boundCheck(categorization, "Overlap", tr("Allow overlaps"), &t.Overlap));
  catOptions->addWidget(
      boundCheck(categorization, "isShowWarnings", tr("Show warnings"), &t.isShowWarnings));
  {
    auto* line = new QHBoxLayout;
    // Index 0 is "Up to level" and 1 is "As shown". FormActivate forces 0 while the category tree
    // has no rows.
    AsShown =
        boundIndex(categorization, "AsShown", {tr("Up to level"), tr("As shown")}, &t.AsShown);
    AsShownL = label(tr("Include:"), categorization);
    AsShownL->setObjectName("AsShownL");
    line->addWidget(AsShownL);
    line->addWidget(AsShown);
    line->addWidget(boundSpin(categorization, "IncludeLevel", 0, 99, &t.IncludeLevel));
    catOptions->addLayout(line);
  }
  catOptions->addWidget(boundCheck(categorization, "CatOnly", tr("Categories only"), &t.CatOnly));
  catOptions->addWidget(
      boundCheck(categorization, "Collapse", tr("Use full path as category name"), &t.Collapse));
  catOptions->addStretch();
  catLayout->addLayout(catOptions);

  // Postprocessing.
  QWidget* post = tab("NewPageOptions", "Postprocessing");
  auto* postLayout = new QVBoxLayout(post);
  {
    auto* line = new QHBoxLayout;
    line->addWidget(boundCheck(post, "MaxItems", tr("Keep a maximum of"), &t.MaxItems));
    line->addWidget(boundSpin(post, "NMaxItem", 2, 100000, &t.NMaxItem));
    // The AdjustSelectionVar hook finds this combo by the name MaxItemCriteria and rebuilds its
    // entries.
    line->addWidget(boundIndex(post, "MaxItemCriteria",
                               {tr("Frequency"), tr("Case occurrence"), tr("TF*IDF")},
                               &t.MaxItemCriteria));
    line->addStretch();
    postLayout->addLayout(line);
  }
  {
    auto* line = new QHBoxLayout;
    // A plain QCheckBox that boundCheck cannot serve, because the setting has three states: 0
    // unchecked, 1 checked, 2 partially checked (grayed).
    ForceInclude = new QCheckBox(tr("Add words with:"), post);
    ForceInclude->setObjectName("ForceInclude");
    // Tristate is switched on only for state 2, so a user click on a 0 or 1 box toggles between
    // checked and unchecked.
    const auto showForceInclude = [this, &t] {
      const QSignalBlocker block(ForceInclude);
      ForceInclude->setTristate(t.ForceInclude == 2);
      ForceInclude->setCheckState(t.ForceInclude == 2   ? Qt::PartiallyChecked
                                  : t.ForceInclude == 1 ? Qt::Checked
                                                        : Qt::Unchecked);
    };
    showForceInclude();
    refreshers_.push_back(showForceInclude);
    // clicked fires only for user clicks. With categorization off, a click yields 2 and the box is
    // grayed again. For example, CategorizationActive false plus a click on the box leaves
    // ForceInclude at 2.
    connect(ForceInclude, &QCheckBox::clicked, this, [this, &t, showForceInclude](bool on) {
      // Without categorization the box stays grayed.
      t.ForceInclude = t.CategorizationActive ? (on ? 1 : 0) : 2;
      showForceInclude();
      optionChanged("ForceInclude");
    });
    line->addWidget(ForceInclude);
    auto radios = boundRadios(post, "MinStatF", tr("frequency"), "MinStatR",
                              tr("case occurrence higher or equal to:"), &t.MinStatF);
    line->addWidget(radios.first);
    line->addWidget(radios.second);
    // Kept as a member so firstActivation can enable it.
    MinStat = boundSpin(post, "MinStat", 1, 10000, &t.MinStat);
    line->addWidget(MinStat);
    line->addStretch();
    postLayout->addLayout(line);
  }
  {
    auto* line = new QHBoxLayout;
    line->addWidget(
        boundCheck(post, "ForceExclude", tr("Remove any items with:"), &t.ForceExclude));
    auto radios = boundRadios(post, "MinStatF2", tr("frequency"), "MinStatR2",
                              tr("case occurrence less than:"), &t.MinStatF2);
    line->addWidget(radios.first);
    line->addWidget(radios.second);
    line->addWidget(boundSpin(post, "MinStat2", 1, 10000, &t.MinStat2));
    line->addStretch();
    postLayout->addLayout(line);
  }
  {
    auto* line = new QHBoxLayout;
    line->addWidget(boundCheck(post, "ForceExclude2", tr("Remove any items occuring in more than "),
                               &t.ForceExclude2));
    line->addWidget(boundSpin(post, "MaxPct", 1, 99, &t.MaxPct));
    line->addWidget(label(tr("percent of cases"), post));
    line->addStretch();
    postLayout->addLayout(line);
  }
  postLayout->addWidget(
      boundCheck(post, "LeaveZero", tr("Leave categories equal to zero"), &t.LeaveZero));
  postLayout->addWidget(boundCheck(
      post, "isAutospellcheck", tr("Automatically perform spell correction"), &t.isAutospellcheck));
  {
    auto radios =
        boundRadios(post, "IsAddToSubstitution",
                    tr("Add spelling corrections to the substitution list (then disable "
                       "automatic spelling correction)"),
                    "IsKeepAutospellCheck", tr("Keep active automatic spelling correction"),
                    &t.IsAddToSubstitution);
    postLayout->addWidget(radios.first);
    postLayout->addWidget(radios.second);
  }
  postLayout->addStretch();
}

// ---------------------------------------------------------------------------
// Life

void TForm1::FormCreate() {
  // A second instance returns immediately and loads nothing. Below, three try blocks keep a
  // failure in one stage from skipping the next. Each error is shown as a plain message prefixed
  // with "Error ".
  MainWindowState& s = mainState();
  ProgramFolders& f = programFolders();
  MainWindowHooks& h = mainWindowHooks();
  if (s.SecondInstance) return;
  try {
    StartupTrace("FormCreate");
    {
      const QSignalBlocker block(CategorizationList);
      // Blocked so the reset itself does not run a change handler. The hook is then called once
      // explicitly.
      CategorizationList->setCurrentIndex(-1);  // no model is loaded yet
    }
    CallHook(h.CategorizationListChange);

    // The same stemmer list goes into the model's entries and into the language combo.
    s.StemmerLanguages = StemmerLanguageList();
    currentModel().entries.StemmingLanguage = s.StemmerLanguages;  // settings may name them
    {
      const QSignalBlocker block(StemmingLanguage);
      StemmingLanguage->clear();
      StemmingLanguage->addItems(s.StemmerLanguages);
    }
    // Shows the Text Processing page, and processEvents handles pending events before the loading
    // that follows.
    showPage(PageDictionaries);
    interaction().processEvents();

    LoadEmojiTable();
    InstallSampleData();

    // A caption of program name and version followed by a separator. UpdateMainCaption later
    // appends the data name.
    s.MainCaption = QStringLiteral("Verbolex ") + GetVersionText() + QStringLiteral(" - ");
    setWindowTitle(s.MainCaption);
    // This position is provisional. firstActivation later restores the saved geometry.
    move(10, 10);
    s.HelpFile = f.ProgramBaseName + ".chm";

    s.InterfaceLanguage = ReadInterfaceLanguage();
    CallHook(h.FillLanguageMenu);
    InstallUserResources();
  } catch (const std::exception& e) {
    interaction().showPlainMessage("Error " + QString::fromUtf8(e.what()));
  }

  // A data file handed over by another program; its failure leaves the
  // window without data, never without the rest of its start-up.
  if (f.ArgCount > 1) {
    try {
      OpenHandedOverDataFile();
    } catch (const std::exception& e) {
      interaction().showPlainMessage("Error " + QString::fromUtf8(e.what()));
    }
  }

  try {
    // The dictionaries are found before RefreshOptionControls, so the DictionaryList refresher can
    // list them.
    s.SpellingDictionaries = FindSpellingDictionaries();
    s.SaveProcessFolder = f.DictionariesFolder;
    CallHook(h.CreateWordEmbedding);
    RefreshOptionControls();
  } catch (const std::exception& e) {
    interaction().showPlainMessage("Error " + QString::fromUtf8(e.what()));
  }
}

void TForm1::FormActivate() {
  // Reached once from the queued first-show timer, then on each activation change after the first
  // has completed.
  MainWindowState& s = mainState();
  if (s.SecondInstance) return;
  // Tooltips across the application get the pale yellow hint background.
  QPalette tips = QToolTip::palette();
  tips.setColor(QPalette::ToolTipBase, kHintColor);
  QToolTip::setPalette(tips);
  applyPageColours();
  // "As shown" needs items in the category tree. With an empty tree the setting falls back to 0
  // and the controls are refreshed to match.
  if (ListBox->model()->rowCount() == 0 && textSettings().AsShown != 0) {
    textSettings().AsShown = 0;
    RefreshOptionControls();
  }
  if (!s.FirstActivationDone) {
    s.FirstActivationDone = true;
    firstActivation();
  } else {
    CallHook(mainWindowHooks().LaterActivation);
  }
  everyActivation();
}

// The ordered start-up that runs once after the window is first shown. Many steps depend on
// earlier ones, for example the categorization list being filled before its change hook runs. The
// whole sequence ends by clearing StartingUp.
void TForm1::firstActivation() {
  MainWindowState& s = mainState();
  MainWindowHooks& h = mainWindowHooks();
  const ProgramFolders& f = programFolders();
  StartupTrace("FormActivate");

  // Interface language (0 and 1045 are never switched to).
  if (s.InterfaceLanguage != 0 && s.InterfaceLanguage != 1045) {
    // A failure of the language switch is swallowed, and the start-up goes on.
    try {
      CallHook(h.ApplyInterfaceLanguage, s.InterfaceLanguage);
    } catch (...) {
    }
  }
  CallHook(h.BuildValidCharSets);
  s.AddedIndependentCount = 0;
  // These work files are deleted before any analysis writes them.
  ForceDeleteFile("TextOut.Txt");
  ForceDeleteFile(f.WorkFolder + "VERBOLEX.CL1");
  ForceDeleteFile(f.WorkFolder + "VERBOLEX.CL2");
  s.ChosenTextVariableCount = FindLastArgumentSeparator() - 3;
  CallHook(h.LoadPreprocessinglist);
  CallHook(h.LoadThemeSettings);
  // The colour scheme in force colours this window and, through the page
  // colour, every dialog; a scheme change later re-colours it.
  InstallColorSchemeHook();
  // A later scheme change re-runs applyPageColours through this registration. The direct call
  // below applies the scheme in force now.
  RegisterThemedForm(this, [this] { applyPageColours(); });
  ApplyThemeToForm(this);
  applyPageColours();
  CallHook(h.AutoCheckForUpdates);
  // The Extraction page opens on its first tab.
  FNotebook->setCurrentIndex(0);

  // Window geometry and the start-up options.
  restoreGeometry();
  CallHook(h.RestoreDropPanelWidths);
  ProgramSettingsDialogValues& dialog = windowSettings().dialog;
  // The start-up options are read and copied into the dialog values, the program settings and, if
  // it exists, the settings dialog. internetLocked disables the checkbox so the choice cannot be
  // changed there.
  const StartupOptions options = ReadStartupOptions(dialog.DisableInternet);
  dialog.DisableInternet = options.disableInternet;
  windowSettings().program.InternetDisabled = options.disableInternet;
  dialog.DisplayStartup = options.displayStartup;
  dialog.TempDir = options.temporaryFolder;
  dialog.isWindowsTempDir = !options.customTemporaryFolder;
  if (auto* settingsDialog = FormAs<TProgramSettingsDlg>("ProgramSettingsDlg")) {
    settingsDialog->DisableInternet->setChecked(options.disableInternet);
    settingsDialog->DisableInternet->setEnabled(!options.internetLocked);
    settingsDialog->DisplayStartup->setChecked(options.displayStartup);
  }

  DictNotebook->setCurrentIndex(PageCategorization);
  // ShowLst 1 matches NotebookChange's value for the Included tab, which is where the Frequency
  // page opens.
  textSettings().ShowLst = 1;
  CallHook(h.LoadProjectSettings, true, windowSettings().program.ScreenNumber == 1);

  ListBox->setProperty("checkBoxes", textSettings().CanSelect);
  TextProcessingSettings& t = textSettings();
  // These four text settings are forced here whatever was saved. The controls show them after the
  // refresh further down.
  t.IgnoreBracket = false;
  t.isConvertEmojis = false;
  t.InBracket = false;
  t.InBraces = true;
  // A busy cursor is shown while the stemmer is forced.
  interaction().setBusyCursor(true);
  CallHook(h.ForceEnglishStemmer);
  interaction().setBusyCursor(false);
  WordGrid->setColumnWidth(0, 125);

  CallHook(h.FillCategorizationList, programState().CurrentModelFile);
  // Failures in the journal, the categorization change and the comments are ignored, as are those
  // in the folder and inclusion hooks below.
  try {
    CallHook(h.LoadChangeJournal, programState().CurrentModelFile);
    CallHook(h.CategorizationListChange);
    CallHook(h.LoadComments);
  } catch (...) {
  }
  try {
    CallHook(h.SetOpenFolders);
    CallHook(h.ShowInclusionClick);
  } catch (...) {
  }
  CallHook(h.NotifyDictionaryChanged);
  // From here on MainNotebookChange does its page work. Before this it only resets the ready
  // flags.
  s.MainWindowInitializing = false;

  MinStat->setEnabled(true);
  // Without categorization ForceInclude is grayed (2), the same rule the checkbox click handler
  // applies.
  if (!t.CategorizationActive) t.ForceInclude = 2;
  AsShown->setVisible(t.CategorizationActive);
  AsShownL->setVisible(t.CategorizationActive);

  // The sample project's model when no model is chosen.
  if (CategorizationList->currentIndex() < 0) {
    // The comparison is case-insensitive on the bare file name. For example, a DataFileName of
    // "data/seeking.dbf" becomes "SEEKING.DBF" and selects the sample model entry. Any other data,
    // or a missing entry, leaves no selection (-1).
    const QString data = QFileInfo(projectState().DataFileName).fileName().toUpper();
    const int seeking = CategorizationList->findText("seeking.vmodel", Qt::MatchFixedString);
    CategorizationList->setCurrentIndex(data == QLatin1String("SEEKING.DBF") ? seeking : -1);
    CallHook(h.CategorizationListChange);
  }
  DefaultSpellingDictionaries(s.SpellingDictionaries, t.DictionaryList);
  RefreshOptionControls();

  placeMainWindowOnMonitor();
  try {
    // The monitor setting is written as 1 after placement.
    WriteIniInteger("VERBOLEX", "Monitor", 1);
  } catch (const std::exception&) {
    // A settings file that cannot be written is no reason to stop the start-up.
  }

  const CommandLineOutcome command = HandleCommandLineProject();
  UpdateMainCaption();
  // Applied before and again after RefreshTabs, because RefreshTabs forces the Data tab visible
  // whenever no project with text variables is available.
  if (command.hideDataTab) setPageVisible(PageData, false);
  if (command.activateTextProcessing) showPage(PageDictionaries);
  interaction().processEvents();
  // Item selection is switched off once the command line is handled, and the controls are
  // refreshed to match.
  t.CanSelect = false;
  RefreshOptionControls();

  dockWindows();
  RefreshTabs();
  if (command.hideDataTab) setPageVisible(PageData, false);
  if (command.explorerMode) {
    SetExplorerMode(true);
    setPageVisible(PageData, true);
    CallHook(h.ExploreBtnClick);
  } else if (command.activateTextProcessing) {
    showPage(PageDictionaries);
  }

  // ModelChanged is cleared before, and again after, the calls between, so any change they flag
  // during start-up does not count as a user change.
  programState().ModelChanged = false;
  CallHook(h.ShowInclusionClick);
  UpdateMainCaption();
  CallHook(h.RefreshButtons);
  CheckSiblingVersion();
  programState().ModelChanged = false;
  // The right pane takes 40% of the window width and the middle pane absorbs the difference,
  // floored at 0. For example, width 1280 gives 512. With a middle of 800 and a right of 300, the
  // middle becomes 800 + 300 - 512 = 588.
  const int rightWidth = qRound(0.4 * width());
  QList<int> sizes = FrequencySplitter->sizes();
  if (sizes.size() == 3) {
    sizes[1] = std::max(0, sizes[1] + sizes[2] - rightWidth);
    sizes[2] = rightWidth;
    FrequencySplitter->setSizes(sizes);
  }
  CallHook(h.GetWeightVarList);
  programState().StartingUp = false;
  DeletePreviousWorkFolder();
  StartupTrace("FormActivate done");
}

void TForm1::applyPageColours() {
  // Uses the scheme's colours when valid, otherwise the built-in fallbacks. MainPageColor and
  // MainTabColor are shared values that dialogs paint with. Only the window's own palette is set
  // here.
  const ActiveColors& colours = activeColors();
  const QColor page = colours.page.isValid() ? colours.page : kPageColor;
  MainPageColor() = page;
  MainTabColor() = colours.tabBackground.isValid() ? colours.tabBackground : kTabColor;
  QPalette own = palette();
  own.setColor(QPalette::Window, page);
  setPalette(own);
}

// Runs on every activation, the first included.
void TForm1::everyActivation() {
  MainWindowState& s = mainState();
  MainWindowHooks& h = mainWindowHooks();
  CallHook(h.ShowInclusionClick);
  CallHook(h.AdjustSelectionVar);
  if (!ProjectIsOpen())
    programState().ModelChanged = false;
  else
    CallHook(h.ShowCaseCount);
  // CHAR for ANSI data files, NVARCHAR otherwise.
  s.SqlTextType = AnsiDataFile() ? QStringLiteral("CHAR") : QStringLiteral("NVARCHAR");
}

void TForm1::restoreGeometry() {
  // Uses the window's current screen, or the primary screen when it has none. With no screen at
  // all the geometry is left unchanged.
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const TIniFile ini(programFolders().ProgramIniFile);
  SavedGeometry saved;
  // Each key is read on its own. A missing, empty or non-numeric value gives has = false. For
  // example, Width "abc" gives hasWidth false while the other keys may still apply.
  // RestoredMainGeometry merges the result with the current geometry and the available area.
  const auto read = [&ini](const char* key, bool& has, int& value) {
    const QString text = ini.ReadString("Verbolex", key, QString()).trimmed();
    bool ok = false;
    const int v = text.toInt(&ok);
    has = ok;
    value = v;
  };
  read("Width", saved.hasWidth, saved.width);
  read("Height", saved.hasHeight, saved.height);
  read("Top", saved.hasTop, saved.top);
  read("Left", saved.hasLeft, saved.left);
  setGeometry(RestoredMainGeometry(geometry(), saved, area));
  // A position saved on a monitor that is gone comes back onto the primary one.
  KeepFormOnScreens(this);
}

void TForm1::placeMainWindowOnMonitor() {
  // The primary screen is listed first, then the others in Qt's order. Monitor numbers passed to
  // PlaceOnMonitor count in this order.
  QList<QRect> screens;
  if (QScreen* primary = QGuiApplication::primaryScreen()) screens << primary->geometry();
  for (QScreen* other : QGuiApplication::screens())
    if (other != QGuiApplication::primaryScreen()) screens << other->geometry();
  // The file name comparison is exact and case-sensitive.
  const bool forceSecond = QFileInfo(QCoreApplication::applicationFilePath()).fileName() ==
                           QLatin1String("VERBOLEX.EXE");
  bool normal = false;
  const QRect r = PlaceOnMonitor(geometry(), screens, windowSettings().program.ScreenNumber,
                                 forceSecond, normal);
  // PlaceOnMonitor reports through `normal` whether the computed rectangle is to be applied. The
  // window is taken out of the maximized state before the rectangle is set.
  if (!normal) return;
  if (isMaximized()) showNormal();
  setGeometry(r);
}

bool TForm1::FormCloseQuery() {
  // An exception during the close check lets the close go ahead (returns true), with the error
  // shown unless exceptions are silenced.
  try {
    return MainCloseQuery();
  } catch (const std::exception& e) {
    if (!mainState().ExceptionsSilenced) ShowErrorMessage(QString::fromUtf8(e.what()));
    return true;
  }
}

void TForm1::FormClose() { MainClose(); }

void TForm1::FormDestroy() { ReleaseMainWindowResources(); }

void TForm1::Quit1Click() {
  // Exceptions are silenced before quitting, so errors raised during shutdown do not open message
  // boxes.
  mainState().ExceptionsSilenced = true;
  QCoreApplication::quit();
}

void TForm1::ArgumentsHandedOver(const QStringList& arguments) {
  // The window is brought to the front. It opens the package only when exactly one argument
  // follows the program name, that argument names a project package, and no project is open.
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  // A package opened from a second start goes to a window that has nothing
  // open; open data are never replaced behind the user's back.
  if (arguments.size() == 2 && IsProjectPackageName(arguments[1]) && !ProjectIsOpen()) {
    mainState().ProjectWindowMode = true;
    mainState().StartScreenPending = false;
    CallHook(mainWindowHooks().OpenTheFile, arguments[1], true);
  }
}

// ---------------------------------------------------------------------------
// Pages and modes

int TForm1::activePage() const { return MainNotebook->currentIndex(); }

bool TForm1::isPageVisible(int page) const { return MainNotebook->isTabVisible(page); }

QWidget* TForm1::page(int page) const {
  // Returns null for any index outside the page list.
  return page >= 0 && page < int(pages_.size()) ? pages_[page] : nullptr;
}

void TForm1::applyTabs(const PageVisibility& tabs) {
  // The pager may move on by itself while tabs come and go; the page handler
  // runs once for where it ends (syncPage or showPage).
  switchingPage_ = true;
  for (int i = 0; i < MainPageCount; ++i) MainNotebook->setTabVisible(i, tabs[i]);
  switchingPage_ = false;
}

void TForm1::syncPage() {
  // Catches up after the tab widget has moved on by itself, for example when applyTabs hid the
  // current tab. The page handler then runs once for the previous page.
  if (MainNotebook->currentIndex() == currentPage_) return;
  const int previous = currentPage_;
  currentPage_ = MainNotebook->currentIndex();
  MainNotebookChange(previous);
}

void TForm1::setPageVisible(int page, bool visible) {
  // Returns when nothing would change. Otherwise the full visibility array is rebuilt from the
  // current tabs, so only this one page differs.
  if (MainNotebook->isTabVisible(page) == visible) return;
  PageVisibility tabs{};
  for (int i = 0; i < MainPageCount; ++i) tabs[i] = isPageVisible(i);
  tabs[page] = visible;
  applyTabs(tabs);
  syncPage();
}

void TForm1::showPage(int page) {
  // The actual index is read back after setCurrentIndex, since a hidden tab may not become
  // current. The page handler runs only when the tracked page really changed.
  if (page == MainNotebook->currentIndex() && page == currentPage_) return;
  const int previous = currentPage_;
  switchingPage_ = true;
  MainNotebook->setCurrentIndex(page);
  switchingPage_ = false;
  currentPage_ = MainNotebook->currentIndex();
  if (currentPage_ != previous) MainNotebookChange(previous);
}

bool TForm1::setActivePage(int page) {
  // Returns false for a hidden page, or when showPage did not land on the requested page.
  if (!isPageVisible(page)) return false;
  showPage(page);
  return activePage() == page;
}

void TForm1::SetExplorerMode(bool value) {
  MainWindowState& s = mainState();
  MainWindowHooks& h = mainWindowHooks();
  s.ExplorerMode = value;
  // ExplorerModeTabs works out the tab set from the mode and whether Data is currently visible.
  applyTabs(ExplorerModeTabs(value, isPageVisible(PageData)));
  for (const char* window : {"PhraseDlg", "TopicModelingDlg"})
    if (auto it = h.Attach.find(window); it != h.Attach.end()) CallHook(it->second);
  (value ? Explorer1 : Expert1)->setChecked(true);

  // In Explorer mode the left drop panel is disabled and all its direct children are hidden, the
  // open button included.
  DropPanel->setEnabled(!value);
  OpenLeftPanelBtn->setVisible(!value);
  for (QWidget* child : DropPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (child != OpenLeftPanelBtn) child->setVisible(!value);
  // The left pane is collapsed and the middle pane gets the freed width. For example, sizes {200,
  // 700, 300} become {c, 700 + 200 - c, 300}, where c is kCollapsedPanelWidth.
  QList<int> sizes = FrequencySplitter->sizes();
  if (sizes.size() == 3) {
    sizes[1] += sizes[0] - kCollapsedPanelWidth;
    sizes[0] = kCollapsedPanelWidth;
    FrequencySplitter->setSizes(sizes);
  }

  ExpertBtn->setVisible(value);
  placeExpertButton();
  // Text Processing is preferred when it is visible. Otherwise the Frequency page is used when the
  // current page was hidden by the mode change. Otherwise the handler catches up with wherever the
  // pager ended.
  if (isPageVisible(PageDictionaries))
    showPage(PageDictionaries);
  else if (!isPageVisible(activePage()))
    showPage(PageFrequency);
  else
    syncPage();
  CallHook(h.RefreshProjectButtons);
}

void TForm1::RefreshTabs() {
  MainWindowState& s = mainState();
  if (s.SecondInstance) return;
  // Analysis tabs need an open project with at least one chosen text variable.
  const bool available = ProjectIsOpen() && !programState().ChosenTextVariables.isEmpty();
  PageVisibility current{};
  for (int i = 0; i < MainPageCount; ++i) current[i] = isPageVisible(i);
  PageVisibility tabs = RefreshedTabs(current, available);
  if (!available) tabs[PageData] = true;
  applyTabs(tabs);
  if (available) {
    syncPage();
    return;
  }
  // With nothing to analyse, the Data page is shown, project window mode is set, the word list is
  // cleared and the right notebook returns to its first tab before the hook runs.
  showPage(PageData);
  s.ProjectWindowMode = true;
  wordGridModel().clear();
  RightNotebook->setCurrentIndex(0);
  CallHook(mainWindowHooks().AnalysisTabsHidden);
}

void TForm1::DatatabOnly() {
  PageVisibility current{};
  for (int i = 0; i < MainPageCount; ++i) current[i] = isPageVisible(i);
  // DataTabOnly works out the tabs from the current visibility and whether any text variables are
  // chosen.
  applyTabs(DataTabOnly(current, !programState().ChosenTextVariables.isEmpty()));
  syncPage();
}

void TForm1::UpdateMainCaption() {
  MainWindowState& s = mainState();
  // The caption is stored in mainState as well, because the status bar sink builds the case count
  // caption from it.
  s.MainCaption = MainCaptionText(GetVersionText(), s.DataDisplayName);
  setWindowTitle(s.MainCaption);
}

void TForm1::dockWindows() {
  MainWindowHooks& h = mainWindowHooks();
  // Each named window is attached through its Attach hook. A name with no registered hook is
  // skipped.
  for (const char* window : {"DropDlg", "DataDlg", "KwicDlg", "CrosstabDlg", "Dendrogram",
                             "UnknownDlg", "TopicModelingDlg", "PhraseDlg"})
    if (auto it = h.Attach.find(window); it != h.Attach.end()) CallHook(it->second);
}

void TForm1::MainNotebookChange(int previous) {
  MainWindowState& s = mainState();
  MainWindowHooks& h = mainWindowHooks();
  const auto attach = [&h](const char* window) {
    if (auto it = h.Attach.find(window); it != h.Attach.end()) CallHook(it->second);
  };
  // Runs the analysis; the page stays usable whatever it does.
  const auto recount = [&h, &s] {
    if (!programState().ResultsOutOfDate) return;
    try {
      CallHook(h.ProcessDocumentsForAnalysis);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
    s.ProgramReady = true;
  };
  // Page jumps are deferred until the handler has finished, so showPage is not re-entered from
  // inside the switch.
  int jumpTo = -1;
  // ProgramReady stays false while the page is handled. A tab change requested meanwhile, for
  // example during processEvents, is judged by PageChangeAllowed with ProgramReady false.
  s.ProgramReady = false;
  s.BackToTextProcessing = false;
  try {
    if (!s.MainWindowInitializing) {
      // A window frees what it held for the page left (the classification data).
      if (auto it = h.PageLeft.find(previous); it != h.PageLeft.end()) CallHook(it->second);
      const int current = activePage();
      // The data controls are enabled only on the Data page.
      if (current == PageData)
        DM().EnableDataControls();
      else
        DM().DisableDataControls();
      MainNotebook->repaint();
      switch (current) {
        case PageData:
          CallHook(h.FixAllColumnGrid);
          break;
        case PageDictionaries:
          attach("MatchWords");
          break;
        case PageFrequency: {
          bool attachChart = true;
          // With stale results, the drop dialog is attached, the Included tab is selected and the
          // analysis runs. Fresh results only re-show the status summary.
          if (programState().ResultsOutOfDate) {
            attach("DropDlg");
            if (Notebook->currentIndex() != 0) Notebook->setCurrentIndex(0);
            interaction().processEvents();
            recount();
          } else {
            ShowProgressText(frequencyPage().statusSummary);
            // A changed number format shows the grid again.
            if (windowSettings().program.RedisplayPending) {
              // The grid is redisplayed as a user change, and the chart is not attached
              // afterwards.
              NotebookChange(true);
              attachChart = false;
            }
            windowSettings().program.RedisplayPending = false;
          }
          WordGrid->setFocus();
          attach("DropDlg");
          if (attachChart) attach("ChartPanel");
          NotebookChange(false);
          break;
        }
        case PageCrosstab:
        case PageKWIC:
          interaction().processEvents();
          recount();
          break;
        case PageDendro: {
          recount();
          attach("Dendrogram");
          const int items = h.IncludedItemCount ? h.IncludedItemCount() : 0;
          // With at most one included item (or no IncludedItemCount hook, which counts as 0), the
          // dendrogram page sends the user back to the Frequency page.
          if (items <= 1) jumpTo = PageFrequency;
          break;
        }
        case PageClassification:
          attach("ClassificationDlg");
          break;
        case PageExtraction:
          CallHook(h.FNotebookChange, FNotebook->currentIndex());
          break;
        default:
          break;
      }
      if (auto it = h.PageShown.find(current); it != h.PageShown.end()) CallHook(it->second);
      // The flag stays false when an exception interrupts the handler before this line.
      s.ClassificationPageShown = current == PageClassification;
    }
  } catch (const std::exception& e) {
    if (!s.ExceptionsSilenced) ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  // Set even after an exception, so the window never stays in the not-ready state.
  s.ProgramReady = true;
  CallHook(h.RefreshButtons);
  // Only the Extraction pages ask for similar phrases; elsewhere their indexes are let go.
  if (activePage() != PageExtraction && MainEmbedding() && !MainEmbedding()->NeedToLoadSentences)
    MainEmbedding()->ClearSentences();
  if (jumpTo >= 0 && isPageVisible(jumpTo)) showPage(jumpTo);
  // BackToTextProcessing is reset at the start of this method, so only something called during the
  // handling can request the jump. It applies after any other jump.
  if (s.BackToTextProcessing && isPageVisible(PageDictionaries)) showPage(PageDictionaries);
}

void TForm1::NotebookChange(bool fromUser) {
  const int page = Notebook->currentIndex();
  // ShowLst 1 stands for the Included tab and 2 for Leftover words.
  textSettings().ShowLst = page == 0 ? 1 : 2;
  QWidget* host = page == 0 ? PageIncluded : PageLeftover;
  // The single word grid is moved into the host of the selected tab. Adding it to the other layout
  // reparents it.
  if (WordGrid->parentWidget() != host) host->layout()->addWidget(WordGrid);
  CallHook(mainWindowHooks().NotebookChange, page, fromUser);
}

void TForm1::placeExpertButton() {
  // x comes from ExpertButtonLeft with the pager's and the button's widths. y is fixed at 2.
  // raise() keeps the button above the tab bar.
  ExpertBtn->move(ExpertButtonLeft(MainNotebook->width(), ExpertBtn->width()), 2);
  ExpertBtn->raise();
}

// ---------------------------------------------------------------------------
// Panels

namespace {
// Sets the width of one splitter pane, taking or giving the difference to the
// middle pane.
void setPaneWidth(QSplitter* splitter, int pane, int width) {
  // Works only on three-pane splitters. The middle pane gives or takes the difference, floored at
  // 0. For example, sizes {30, 800, 300} with pane 2 set to 30 become {30, 1070, 30}.
  QList<int> sizes = splitter->sizes();
  if (sizes.size() != 3) return;
  sizes[1] = std::max(0, sizes[1] + sizes[pane] - width);
  sizes[pane] = width;
  splitter->setSizes(sizes);
}
}  // namespace

void TForm1::OpenLeftPanelBtnClick() {
  // The left pane reopens to dropPanelWidth_, the same value saved by beforeSave. The drop dialog
  // is then attached when its hook exists.
  setPaneWidth(FrequencySplitter, 0, dropPanelWidth_);
  if (auto it = mainWindowHooks().Attach.find("DropDlg"); it != mainWindowHooks().Attach.end())
    CallHook(it->second);
}

void TForm1::CloseRightPanelBtnClick() {
  // The width is saved before collapsing, so OpenRightPanelBtnClick can restore it.
  RightNotebook->hide();
  rightPanelKeptWidth_ = RightPanel->width();
  setPaneWidth(FrequencySplitter, 2, kCollapsedPanelWidth);
  CloseRightPanelBtn->hide();
  OpenRightPanelBtn->show();
}

void TForm1::OpenRightPanelBtnClick() {
  // ReopenedRightPanelWidth derives the width from the one kept when the panel was closed or
  // snapped.
  setPaneWidth(FrequencySplitter, 2, ReopenedRightPanelWidth(rightPanelKeptWidth_));
  RightNotebook->show();
  OpenRightPanelBtn->hide();
  CloseRightPanelBtn->show();
}

void TForm1::RightPanelResize() {
  const QList<int> sizes = FrequencySplitter->sizes();
  if (sizes.size() != 3) return;
  // RightPanelResized decides the width and notebook visibility for the dragged width. When it
  // changes the width, the dragged width is kept first, so a later reopen can restore it.
  const RightPanelState state = RightPanelResized({sizes[2], RightNotebook->isVisible()});
  if (state.width != sizes[2]) {
    rightPanelKeptWidth_ = sizes[2];
    setPaneWidth(FrequencySplitter, 2, state.width);
  }
  RightNotebook->setVisible(state.notebookVisible);
  CloseRightPanelBtn->setVisible(state.notebookVisible);
  OpenRightPanelBtn->setVisible(!state.notebookVisible);
}

// ---------------------------------------------------------------------------
// Keys

bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // Returns true when the key is consumed. eventFilter then stops the event from reaching the
  // focused widget.
  MainWindowState& s = mainState();
  MainWindowHooks& h = mainWindowHooks();
  // Only Shift, Ctrl, Alt and Meta are kept, so the equality tests below ignore flags such as the
  // keypad modifier.
  modifiers &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  // F4 is taken with any modifiers.
  if (key == Qt::Key_F4) {
    CallHook(h.ShowAIAssistant);
    return true;
  }
  // The Alt flag is remembered so FormKeyUp repaints once when a key is released.
  if (modifiers & Qt::AltModifier) s.AltKeyPressed = true;
  // Ctrl+F picks a find tag from the page and its inner tab. For example, the Extraction page on
  // its Phrases tab (index 1) gives 4, the same tag as the Explore Phrases page. A page without a
  // tag leaves the key unconsumed.
  if (modifiers == Qt::ControlModifier && key == Qt::Key_F) {
    int tag = -1;
    const int page = activePage();
    if (page == PageDictionaries) {
      const int tab = DictNotebook->currentIndex();
      tag = tab == PageExclusion        ? 10
            : tab == PageSubstitution   ? 9
            : tab == PageCategorization ? 0
                                        : -1;
    } else if (page == PageFrequency) {
      tag = 1;
    } else if (page == PageCrosstab) {
      tag = 2;
    } else if (page == PageExplorePhrases) {
      tag = 4;
    } else if (page == PageExploreTopics) {
      tag = 11;
    } else if (page == PageExtraction) {
      const int tab = FNotebook->currentIndex();
      tag = tab == 1 ? 4 : tab == 2 ? 8 : tab == 0 ? 11 : -1;
    }
    if (tag < 0) return false;
    CallHook(h.ShowFindDialog, tag);
    return true;
  }
  // Holding Ctrl+Alt and pressing Control clears all results.
  if (modifiers == (Qt::ControlModifier | Qt::AltModifier) && key == Qt::Key_Control) {
    CallHook(h.ClearAllResults);
    return true;
  }
  const QList<QScreen*> screens = QGuiApplication::screens();
  // Ctrl+1 moves the window to the primary monitor and Ctrl+2 to the first other monitor. Both
  // need at least two screens. The window is put in the normal state, moved to 1 or 10 pixels
  // inside the target's left edge with its y unchanged, then maximized there.
  if (modifiers == Qt::ControlModifier && (key == Qt::Key_1 || key == Qt::Key_2)) {
    if (screens.size() < 2) return false;
    QScreen* target = key == Qt::Key_1 ? QGuiApplication::primaryScreen() : nullptr;
    if (!target)
      for (QScreen* other : screens)
        if (other != QGuiApplication::primaryScreen()) {
          target = other;
          break;
        }
    showNormal();
    move(target->geometry().left() + (key == Qt::Key_1 ? 1 : 10), y());
    showMaximized();
    return true;
  }
  return false;
}

void TForm1::FormKeyUp() {
  MainWindowState& s = mainState();
  // Repaints once after an Alt press, then clears the flag.
  if (!s.AltKeyPressed) return;
  update();
  s.AltKeyPressed = false;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only key events for widgets inside this window are handled, and none in a second instance.
    // Releases that come from auto-repeat are ignored.
    if (widget && widget->window() == this && !mainState().SecondInstance) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (event->type() == QEvent::KeyRelease) {
        if (!key->isAutoRepeat()) FormKeyUp();
      } else if (FormKeyDown(key->key(), key->modifiers())) {
        return true;
      }
    }
  }
  // Other events, and keys that FormKeyDown did not consume, continue normally.
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Window events

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Queued only on the first show. The zero-delay timer runs FormActivate once control is back in
  // the event loop with the window shown.
  if (firstShowQueued_) return;
  firstShowQueued_ = true;
  // The first activation runs once the message loop shows the window.
  QTimer::singleShot(0, this, [this] {
    if (!mainState().FirstActivationDone) FormActivate();
  });
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Later activations are handled here only after the first activation has run, so the queued
  // first run is not duplicated.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
      mainState().FirstActivationDone)
    FormActivate();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A false close query ignores the event and the window stays open. Otherwise FormClose runs
  // before the close is accepted.
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Guarded so a resize before the button exists does nothing.
  if (ExpertBtn) placeExpertButton();
}

void TForm1::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  MainWindowState& s = mainState();
  // Nothing is queued before the first activation or in a second instance.
  if (s.SecondInstance || !s.FirstActivationDone) return;
  // The start screen is queued at most once per window, and the pending flag is cleared when it is
  // queued. An exception from it is shown as a plain message.
  if (!startScreenQueued_ && StartScreenDue()) {
    startScreenQueued_ = true;
    s.StartScreenPending = false;
    // A modal window cannot open inside a paint.
    QTimer::singleShot(0, this, [] {
      try {
        CallHook(mainWindowHooks().ShowStartScreen);
      } catch (const std::exception&) {
        interaction().showPlainMessage(QStringLiteral("Error in FormShow"));
      }
    });
  }
  // A description left by the model read at start-up waits for a project and the
  // Text Processing page.
  TCategorizationModel& model = currentModel();
  // Shown only when a project is open, Explorer mode is off, the Text Processing page is visible
  // and the model asks for its description.
  if (!model.pendingDescription.isEmpty() && ProjectIsOpen() && !s.ExplorerMode &&
      isPageVisible(PageDictionaries) && model.info.showDescription) {
    // The pending description is cleared before queuing, so later paints do not queue it again.
    // The queued call reads the model's current description.
    model.pendingDescription.clear();
    QTimer::singleShot(0, this, [] { ShowMessageText(currentModel().info.description); });
  }
}

}  // namespace vx
