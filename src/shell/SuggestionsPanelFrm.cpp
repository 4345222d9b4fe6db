/*
 * Shows suggestion rows in a two-level tree and keeps the user's checks, selection and folds while
 * rows are recomputed, filtered or sorted. Most operations follow one pattern: rows() flattens the
 * tree into SuggestionRows, a helper edits that list, and setRows() rebuilds the tree from it.
 * Because of this, the tree is where checks and selection live between steps.
 * ShowSuggestionsForWords runs a computation through the SuggestionSources given to the
 * constructor and holds at most one request behind a busy one. The popup hands marked words to the
 * std::function members, and an unset callback leaves its action disabled or does nothing.
 */
#include "shell/SuggestionsPanelFrm.h"

#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include "services/Messages.h"
#include "services/Progress.h"

namespace vx {

namespace {

// True only when the text equals one of the fixed section titles. setRows translates and bolds
// these titles and shows any other top-level text as it is.
bool isHeading(const QString& text) {
  for (const char* t :
       {kSynonymsTitle, kAntonymsTitle, kRelatedTitle, kAssociatedTitle, kTargetPhrasesTitle,
        kOtherPhrasesTitle, kMisspellingsTitle, kSameStartTitle})
    if (text == QLatin1String(t)) return true;
  return false;
}

}  // namespace

TSuggestionsPanel::TSuggestionsPanel(SuggestionSources& sources, QWidget* parent)
    : QWidget(parent), sources_(sources) {
  setObjectName(QStringLiteral("SuggestionsPanel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* bar = new QHBoxLayout;
  Suggestmenubtn = new QToolButton(this);
  Suggestmenubtn->setObjectName(QStringLiteral("Suggestmenubtn"));
  Suggestmenubtn->setText(QStringLiteral("\u2630"));
  LessBtn = new QRadioButton(tr("Less"), this);
  LessBtn->setObjectName(QStringLiteral("LessBtn"));
  LessBtn->setChecked(true);
  MoreBtn = new QRadioButton(tr("More"), this);
  MoreBtn->setObjectName(QStringLiteral("MoreBtn"));
  MinSuggestion = new QSpinBox(this);
  MinSuggestion->setObjectName(QStringLiteral("MinSuggestion"));
  MinSuggestion->setRange(1, 100);
  MinSuggestion->setValue(1);
  AiBtn2 = new QToolButton(this);
  AiBtn2->setObjectName(QStringLiteral("AiBtn2"));
  AiBtn2->setToolTip(tr("Perform an AI query on the items below"));
  AiBtn2->setText(tr("AI"));
  // The AI button is hidden here and is made visible when WireSuggestions connects its handler.
  AiBtn2->setVisible(false);
  bar->addWidget(Suggestmenubtn);
  bar->addWidget(LessBtn);
  bar->addWidget(MoreBtn);
  bar->addStretch();
  bar->addWidget(new QLabel(tr("Min freq:"), this));
  bar->addWidget(MinSuggestion);
  bar->addWidget(AiBtn2);
  layout->addLayout(bar);

  SuggestTree = new QTreeWidget(this);
  SuggestTree->setObjectName(QStringLiteral("SuggestTree"));
  SuggestTree->setHeaderHidden(true);
  SuggestTree->setRootIsDecorated(false);
  SuggestTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  SuggestTree->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(SuggestTree);

  SuggestPopup = new QMenu(this);
  SuggestPopup->setObjectName(QStringLiteral("SuggestPopup"));
  auto item = [this](QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
  };
  ToExclusion = item(SuggestPopup, "ToExclusion", tr("To exclusion list"));
  ToCategorization = item(SuggestPopup, "ToCategorization", tr("To categorization dictionary.."));
  KeywordInContext = item(SuggestPopup, "KeywordInContext", tr("Keyword-in-Context..."));
  SuggestPopup->addSeparator();
  QMenu* sortMenu = SuggestPopup->addMenu(tr("Sort suggestions"));
  sortMenu->setObjectName(QStringLiteral("Sortsuggestions1"));
  auto* group = new QActionGroup(this);
  ByRelevance1 = item(sortMenu, "ByRelevance1", tr("By Relevance"));
  Byfrequency1 = item(sortMenu, "Byfrequency1", tr("By Frequency"));
  Alphabetically1 = item(sortMenu, "Alphabetically1", tr("Alphabetically"));
  for (QAction* a : {ByRelevance1, Byfrequency1, Alphabetically1}) {
    a->setCheckable(true);
    group->addAction(a);
  }
  ByRelevance1->setChecked(true);
  SuggestPopup->addSeparator();
  Checkselecteditems1 = item(SuggestPopup, "Checkselecteditems1", tr("Check selected item(s)"));
  Uncheckselecteditems1 =
      item(SuggestPopup, "Uncheckselecteditems1", tr("Uncheck selected item(s)"));

  connect(Suggestmenubtn, &QToolButton::clicked, this, [this] { SuggestmenubtnClick(); });
  // Right-click refreshes which actions are enabled or visible before the menu opens. The click
  // point is mapped from viewport coordinates to screen coordinates.
  connect(SuggestTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    SuggestPopupPopup();
    SuggestPopup->popup(SuggestTree->viewport()->mapToGlobal(at));
  });
  // Both radio buttons go through LessBtnClick. It is tied to clicked rather than toggled, so
  // changing the check state from code does not rerun suggestions.
  connect(LessBtn, &QRadioButton::clicked, this, [this] { LessBtnClick(false); });
  connect(MoreBtn, &QRadioButton::clicked, this, [this] { LessBtnClick(true); });
  // Every spin box change refilters the rows now shown without computing them again.
  connect(MinSuggestion, &QSpinBox::valueChanged, this, [this] { MinSuggestionChange(); });
  connect(ByRelevance1, &QAction::triggered, this,
          [this] { chooseSort(SuggestionSort::Relevance); });
  connect(Byfrequency1, &QAction::triggered, this,
          [this] { chooseSort(SuggestionSort::Frequency); });
  connect(Alphabetically1, &QAction::triggered, this,
          [this] { chooseSort(SuggestionSort::Alphabetical); });
  connect(Checkselecteditems1, &QAction::triggered, this,
          [this] { Checkselecteditems1Click(true); });
  connect(Uncheckselecteditems1, &QAction::triggered, this,
          [this] { Checkselecteditems1Click(false); });
  connect(ToExclusion, &QAction::triggered, this, [this] { ToExclusionClick(); });
  connect(ToCategorization, &QAction::triggered, this, [this] { ToCategorizationClick(); });
  connect(KeywordInContext, &QAction::triggered, this, [this] { KeywordInContextClick(); });
  // Sections the user folds stay folded for the run.
  connect(SuggestTree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) {
    // Folds are keyed by the displayed heading text, which is the translated title. setRows looks
    // them up by that same text.
    NoteSectionFolded(suggestionPanel().CollapsedSuggestionSections, i->text(0));
    SuggestTreeItemPicDraw(i);
  });
  connect(SuggestTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) {
    NoteSectionUnfolded(suggestionPanel().CollapsedSuggestionSections, i->text(0));
    SuggestTreeItemPicDraw(i);
  });
}

// Walks both levels in display order. Each top-level item gives a level-0 row that is never
// reported as checked, followed by its children as level-1 rows. The text is the displayed text,
// so a translated heading comes back translated.
SuggestionRows TSuggestionsPanel::rows() const {
  SuggestionRows out;
  for (int t = 0; t < SuggestTree->topLevelItemCount(); ++t) {
    QTreeWidgetItem* top = SuggestTree->topLevelItem(t);
    out.push_back({top->text(0), 0, false, top->isHidden(), top->isSelected()});
    for (int c = 0; c < top->childCount(); ++c) {
      QTreeWidgetItem* i = top->child(c);
      out.push_back(
          {i->text(0), 1, i->checkState(0) == Qt::Checked, i->isHidden(), i->isSelected()});
    }
  }
  return out;
}

void TSuggestionsPanel::setRows(const SuggestionRows& rows) {
  // Blocking signals keeps the setExpanded calls below from reaching the itemExpanded and
  // itemCollapsed handlers, so a rebuild never rewrites the stored folds. Updates stay off until
  // the whole tree is built, which avoids a repaint for each item.
  const QSignalBlocker block(SuggestTree);
  SuggestTree->setUpdatesEnabled(false);
  SuggestTree->clear();
  QTreeWidgetItem* heading = nullptr;
  QList<QTreeWidgetItem*> headings;
  for (const SuggestionRow& r : rows) {
    QTreeWidgetItem* item = nullptr;
    // A level-1 row that comes before any heading becomes a top-level item, so every child has a
    // parent.
    if (r.level == 0 || !heading) {
      const bool title = isHeading(r.text);
      // tr needs the untranslated title as a C string, hence the Latin-1 conversion. The
      // untranslated text is also kept in Qt::UserRole.
      item = new QTreeWidgetItem(SuggestTree, {title ? tr(r.text.toLatin1().constData()) : r.text});
      item->setData(0, Qt::UserRole, r.text);
      // Headings are only enabled, so the user can neither select nor check them.
      item->setFlags(Qt::ItemIsEnabled);
      if (title) {
        QFont f = item->font(0);
        f.setBold(true);
        item->setFont(0, f);
      }
      heading = item;
      headings << item;
    } else {
      item = new QTreeWidgetItem(heading, {r.text});
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      item->setCheckState(0, r.checked ? Qt::Checked : Qt::Unchecked);
      item->setSelected(r.selected);
    }
    item->setHidden(r.hidden);
  }
  // Expansion is set after all rows exist, and it comes from the fold list, not from the rows. A
  // row's hidden flag survives a rebuild, but its expansion is recomputed each time.
  for (QTreeWidgetItem* h : headings) {
    h->setExpanded(!SectionFolded(suggestionPanel().CollapsedSuggestionSections, h->text(0)));
    SuggestTreeItemPicDraw(h);
  }
  SuggestTree->setUpdatesEnabled(true);
}

void TSuggestionsPanel::SuggestTreeItemPicDraw(QTreeWidgetItem* item) {
  // Acts only on a top-level item whose text is the translated "Wait!", so it can be called for
  // every heading. It also stores 1 in Qt::UserRole + 1 when the item is expanded and 0 when it is
  // folded.
  if (!item || item->parent() || item->text(0) != tr("Wait!")) return;
  item->setIcon(0, style()->standardIcon(item->isExpanded() ? QStyle::SP_DirOpenIcon
                                                            : QStyle::SP_DirClosedIcon));
  item->setData(0, Qt::UserRole + 1, item->isExpanded() ? 1 : 0);
}

void TSuggestionsPanel::clearTree() { SuggestTree->clear(); }

void TSuggestionsPanel::ShowSuggestionsForWords(const QString& words) {
  SuggestionPanelState& state = suggestionPanel();
  if (state.SuggestionsBusy) {
    // The running computation stops; this request follows it.
    state.SuggestionsAbort = true;
    // Only the latest pending request is kept, because a second call while busy overwrites
    // pending_.
    pending_ = words;
    hasPending_ = true;
    return;
  }
  state.LastSuggestionRequest = words;
  // When the words equal the shown text, no wait cursor is set, but ComputeSuggestions still runs.
  if (words != state.ShownSuggestionText) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Text containing character 31 first shows a blank heading and the Wait row. processEvents
    // paints them before the computation starts.
    if (words.contains(QChar(31))) {
      setRows({{QString(), 0}, {kWaitRow, 0}});
      QApplication::processEvents();
    }
  }
  const SuggestionOutcome out =
      ComputeSuggestions(words, sources_, state, movedWords ? movedWords() : QStringList());
  // An aborted outcome keeps the old rows, while a failed one still takes the new rows and then
  // shows the error. When nothing was computed, the existing rows are only refiltered by the
  // current minimum frequency.
  if (out.computed) {
    QApplication::restoreOverrideCursor();
    if (!out.aborted) setRows(out.rows);
    if (out.failed) ShowMessageText(out.error);
    ShowProgress(QString(), false, 0);
  } else {
    MinSuggestionChange();
  }
  // The pending request runs only after this one has fully finished, as a recursive call. That
  // call may queue again, so requests chain until none is pending.
  if (hasPending_) {
    hasPending_ = false;
    ShowSuggestionsForWords(pending_);
  }
}

void TSuggestionsPanel::LessBtnClick(bool more) {
  QStringList checked;
  // Checks are saved by their whole displayed text, because rerunSelection rebuilds the rows and
  // would drop them.
  for (const SuggestionRow& r : rows())
    if (r.checked) checked << r.text;
  SuggestionPanelState& state = suggestionPanel();
  // Clearing both texts makes the rerun count as a new request rather than a repeat of the shown
  // one.
  state.ShownSuggestionText.clear();
  state.LastSuggestionRequest.clear();
  state.MoreSuggestions = more;
  if (rerunSelection) rerunSelection();
  SuggestionRows now = rows();
  // A check returns only to a level-1 row whose text matches a checked one exactly. A heading with
  // the same text stays unchecked.
  for (SuggestionRow& r : now)
    if (r.level == 1 && checked.contains(r.text)) r.checked = true;
  setRows(now);
  // Sorting runs last, so the restored rows follow the current sort mode.
  ApplySuggestionSort();
}

void TSuggestionsPanel::MinSuggestionChange() {
  suggestionPanel().MinSuggestion = MinSuggestion->value();
  SuggestionRows now = rows();
  ApplySuggestionFilter(now, MinSuggestion->value());
  setRows(now);
}

void TSuggestionsPanel::SuggestmenubtnClick() {
  SuggestPopupPopup();
  // Opens the menu just below the button's bottom-left corner.
  SuggestPopup->popup(Suggestmenubtn->mapToGlobal(QPoint(0, Suggestmenubtn->height())));
}

void TSuggestionsPanel::SuggestPopupPopup() {
  // An unset lock callback counts as unlocked, and an unset mayEdit counts as allowed. Each send
  // action is also disabled while its callback is unset.
  const SuggestPopupState s =
      SuggestPopupFor(rows(), lockInclusion && lockInclusion(), lockExclusion && lockExclusion(),
                      !mayEdit || mayEdit());
  ToCategorization->setEnabled(s.toCategorization && toCategorization != nullptr);
  ToExclusion->setEnabled(s.toExclusion && toExclusion != nullptr);
  KeywordInContext->setEnabled(s.keywordInContext && keywordInContext != nullptr);
  Checkselecteditems1->setVisible(s.showCheck);
  Uncheckselecteditems1->setVisible(s.showUncheck);
}

void TSuggestionsPanel::chooseSort(SuggestionSort sort) {
  suggestionPanel().sort = sort;
  ApplySuggestionSort();
}

void TSuggestionsPanel::ApplySuggestionSort() {
  SuggestionRows now = rows();
  // Relevance inputs are fetched from the sources on every sort, so relevance order follows the
  // latest query and phrase scores.
  SortSuggestionRows(now, suggestionPanel().sort, sources_.relevanceWords(),
                     sources_.relevancePhrases());
  setRows(now);
}

void TSuggestionsPanel::Checkselecteditems1Click(bool check) {
  SuggestionRows now = rows();
  // Starts at index 1, so the first row is never changed. Only selected level-1 rows take the new
  // check state.
  for (std::size_t i = 1; i < now.size(); ++i)
    if (now[i].selected && now[i].level == 1) now[i].checked = check;
  setRows(now);
}

void TSuggestionsPanel::ToExclusionClick() {
  SuggestionRows now = rows();
  QStringList words;
  SuggestionRows kept;
  for (std::size_t i = 0; i < now.size(); ++i) {
    const SuggestionRow& r = now[i];
    // Sends only level-1 rows that are checked or selected and contain "(". The word is the text
    // before the first "(", trimmed, with spaces turned into underscores, so "ice cream (12)"
    // becomes "ice_cream". Every other row is kept.
    if (i > 0 && r.level == 1 && (r.checked || r.selected) && r.text.contains(u'(')) {
      words << r.text.section(u'(', 0, 0).trimmed().replace(u' ', u'_');
      continue;
    }
    kept.push_back(r);
  }
  // With nothing to send or no callback, the tree is left as it was. Otherwise the sent rows leave
  // the tree before the callback runs.
  if (words.isEmpty() || !toExclusion) return;
  setRows(kept);
  toExclusion(words);
}

void TSuggestionsPanel::ToCategorizationClick() {
  // Clearing the last request makes the next request for the same words count as new.
  suggestionPanel().LastSuggestionRequest.clear();
  QStringList words = MarkedSuggestionWords(rows());
  // Spaces become underscores, as in ToExclusionClick.
  for (QString& w : words) w.replace(u' ', u'_');
  if (!words.isEmpty() && toCategorization) toCategorization(words);
}

void TSuggestionsPanel::KeywordInContextClick() {
  QStringList names;
  for (const SuggestionRow& r : rows())
    if (r.level == 1 && r.selected) names << r.text.section(QStringLiteral(" ("), 0, 0);
  if (!names.isEmpty() && keywordInContext) keywordInContext(names);
}

}  // namespace vx
