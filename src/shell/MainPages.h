#pragma once
// The main window's pages and the rules that decide which pages show, when a
// page change is refused, and how its panels and placement follow the screen.
// Pure functions: the main window applies their results to its widgets.
#include <QList>
#include <QRect>
#include <QString>
#include <array>

namespace vx {

// Pages of the main pager, in tab order.
enum MainPage {
  PageData = 0,
  PageDictionaries = 1,  // "Text Processing"
  PageFrequency = 2,
  PageExtraction = 3,
  PageDendro = 4,  // "Cooccurrences"
  PageCrosstab = 5,
  PageKWIC = 6,
  PageClassification = 7,
  PageExplorePhrases = 8,
  PageExploreTopics = 9,
  MainPageCount = 10
};

// Tab captions, untranslated (trailing blanks are part of some captions).
const char* MainPageCaption(int page);

// Tabs of the Text Processing page's pager.
enum DictionaryTab {
  PageLanguage = 0,
  PagePreprocessing = 1,
  PageSubstitution = 2,
  PageExclusion = 3,
  PageCategorization = 4,
  NewPageOptions = 5,  // "Postprocessing"
};

using PageVisibility = std::array<bool, MainPageCount>;

// SetExplorerMode: which tabs show in Explorer (true) or Expert (false) mode.
// The Data tab keeps its state (`dataTabVisible`).
PageVisibility ExplorerModeTabs(bool explorer, bool dataTabVisible);
// RefreshTabs: the analysis tabs show exactly when data with chosen text
// variables is open; the others keep their state.
PageVisibility RefreshedTabs(const PageVisibility& current, bool analysisAvailable);
// DatatabOnly: without chosen text variables only the Data tab shows.
PageVisibility DataTabOnly(const PageVisibility& current, bool hasTextVariables);

// Whether the main pager may leave its page now.
bool PageChangeAllowed(bool programReady, bool stopButtonVisible, bool pipelineRunning);

// Left edge of the "Switch to Expert Mode" button.
int ExpertButtonLeft(int pagerWidth, int buttonWidth);

// The right panel of the Frequencies page.
constexpr int kCollapsedPanelWidth = 25;
constexpr int kRightPanelMinWidth = 450;
struct RightPanelState {
  int width = 0;
  bool notebookVisible = true;
};
// RightPanelResize: a panel dragged between 27 and 99 pixels collapses; one of
// 365 pixels or more shows its pages; other widths change nothing else.
RightPanelState RightPanelResized(RightPanelState state);
// OpenRightPanelBtnClick: the width kept when it was closed, at least 450.
int ReopenedRightPanelWidth(int keptWidth);

// "Verbolex <version> - <file name of the data>".
QString MainCaptionText(const QString& versionText, const QString& dataDisplayName);

// Window placement. `screens` are the monitors' available areas, the primary
// one first.
struct SavedGeometry {
  bool hasWidth = false, hasHeight = false, hasTop = false, hasLeft = false;
  int width = 0, height = 0, top = 0, left = 0;
};
// First activation: saved size and position (defaults: the current size,
// centred), then a window reaching below the screen is fitted and centred
// vertically.
QRect RestoredMainGeometry(const QRect& current, const SavedGeometry& saved, const QRect& screen);
// PlaceMainWindowOnMonitor: the second monitor (800 x 600 at its top left)
// when asked for and present, else back from beyond the right edge of the
// first monitor. Sets `normalState` when the window must leave the maximized
// state. With one monitor a second-monitor request changes nothing.
QRect PlaceOnMonitor(const QRect& window, const QList<QRect>& screens, int screenNumber,
                     bool forceSecond, bool& normalState);

}  // namespace vx
