/*
 * Computes, without touching widgets, the page captions, which tabs show in each mode, whether the
 * pager may change page, and the sizes and positions of the expert button, the Frequencies right
 * panel and the main window. Each function takes plain values and returns a new one, so the caller
 * applies the result.
 */
#include "shell/MainPages.h"

#include <QFileInfo>
#include <algorithm>

namespace vx {

const char* MainPageCaption(int page) {
  static const char* const captions[MainPageCount] = {
      "Data",      "Text Processing",     "Frequencies ",   "Extraction ", "Cooccurrences",
      "Crosstab ", "Keyword-In-Context ", "Classification", "Phrases",     "Topics"};
  // An index outside 0 to 9 gives an empty caption instead of reading past the table.
  return page >= 0 && page < MainPageCount ? captions[page] : "";
}

PageVisibility ExplorerModeTabs(bool explorer, bool dataTabVisible) {
  PageVisibility v{};
  v[PageData] = dataTabVisible;
  // Explorer mode hides these six pages and shows Phrases and Topics; Expert mode swaps them, and
  // Frequencies shows in both.
  for (int page :
       {PageDictionaries, PageExtraction, PageCrosstab, PageDendro, PageKWIC, PageClassification})
    v[page] = !explorer;
  v[PageExplorePhrases] = explorer;
  v[PageExploreTopics] = explorer;
  v[PageFrequency] = true;
  return v;
}

PageVisibility RefreshedTabs(const PageVisibility& current, bool analysisAvailable) {
  PageVisibility v = current;
  for (int page : {PageFrequency, PageCrosstab, PageDictionaries, PageDendro, PageExtraction,
                   PageClassification, PageKWIC})
    v[page] = analysisAvailable;
  return v;
}

PageVisibility DataTabOnly(const PageVisibility& current, bool hasTextVariables) {
  if (hasTextVariables) return current;
  // A fresh array, so every page but Data is hidden, the Explorer pages included.
  PageVisibility v{};
  v[PageData] = true;
  return v;
}

bool PageChangeAllowed(bool programReady, bool stopButtonVisible, bool pipelineRunning) {
  return programReady && !stopButtonVisible && !pipelineRunning;
}

int ExpertButtonLeft(int pagerWidth, int buttonWidth) {
  // Integer division rounds towards zero, like the original "div".
  return (pagerWidth - buttonWidth - 400) / 2 + 375;
}

RightPanelState RightPanelResized(RightPanelState state) {
  // Example: a drag to 50 collapses to 25, which is below 27, so passing the result back in
  // changes nothing; widths of 100 to 364 keep their notebook state.
  if (state.width < 100 && state.width > 26) {
    state.notebookVisible = false;
    state.width = kCollapsedPanelWidth;
  } else if (state.width > 364) {
    state.notebookVisible = true;
  }
  return state;
}

int ReopenedRightPanelWidth(int keptWidth) { return std::max(keptWidth, kRightPanelMinWidth); }

QString MainCaptionText(const QString& versionText, const QString& dataDisplayName) {
  return QStringLiteral("Verbolex ") + versionText + QStringLiteral(" - ") +
         QFileInfo(dataDisplayName).fileName();
}

QRect RestoredMainGeometry(const QRect& current, const SavedGeometry& saved, const QRect& screen) {
  QRect r = current;
  const int width = saved.hasWidth ? saved.width : current.width();
  const int height = saved.hasHeight ? saved.height : current.height();
  r.setSize(QSize(std::max(width, 1), std::max(height, 1)));
  const int top = saved.hasTop ? saved.top : screen.top() + (screen.height() - r.height()) / 2;
  const int left = saved.hasLeft ? saved.left : screen.left() + (screen.width() - r.width()) / 2;
  r.moveTopLeft(QPoint(left, top));
  // Only a window that starts below the screen top and also ends below its bottom is fitted.
  // Example: a screen 1080 high at top 0 and a window 800 high at top 500 moves to top 140.
  if (r.top() > screen.top() && r.bottom() > screen.bottom()) {
    if (r.height() > screen.height()) r.setHeight(screen.height());
    r.moveTop(screen.top() + (screen.height() - r.height()) / 2);
  }
  return r;
}

QRect PlaceOnMonitor(const QRect& window, const QList<QRect>& screens, int screenNumber,
                     bool forceSecond, bool& normalState) {
  normalState = false;
  if (screens.isEmpty()) return window;
  QRect r = window;
  // This check comes before the right-edge check. The rectangle's y is 2 whatever that monitor's
  // top is.
  if (screens.size() >= 2 && (screenNumber == 2 || forceSecond)) {
    normalState = true;
    return QRect(screens[1].left() + 1, 2, 800, 600);
  }
  if (screenNumber == 1 && r.left() > screens.first().width() - 10) {
    normalState = true;
    r.moveLeft(screens.first().left() + 1);
  }
  return r;
}

}  // namespace vx
