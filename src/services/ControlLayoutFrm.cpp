/*
 * Widget helpers that work with captions and layout. Caption widths use the main window's font,
 * with Qt '&' accelerator markers removed. Other helpers move a control or window into place: a
 * scroll strip around a tool bar, raising the main window after pumping pending events, putting a
 * narrow panel first in its splitter, and filling a checkable tree from tab-indented lines.
 */
#include "services/ControlLayoutFrm.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <vector>

#include "services/TextFiles.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// Captions are measured with the main window's font, as the controls draw them.
QFontMetrics mainFontMetrics(const QWidget* control) {
  // Takes the last QMainWindow among the top-level widgets; with none, the control's own font is
  // used.
  const QWidget* main = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->inherits("QMainWindow")) main = top;
  return QFontMetrics(main ? main->font() : control->font());
}

// A single '&' is dropped and "&&" becomes '&': "&Save && Exit" gives "Save & Exit".
QString withoutAccelerators(const QString& caption) {
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      if (i + 1 < caption.size() && caption[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

}  // namespace

int ControlTextRight(const QWidget* control) {
  // The order of tests matters. QRadioButton and QToolButton are also QAbstractButtons, so they
  // must be matched before the generic button case. Check boxes and push buttons fall through to
  // caption + 22. Example: a label at x 10 with a 50-pixel caption gives 64.
  if (!control) return 0;
  const QFontMetrics fm = mainFontMetrics(control);
  const int left = control->x();
  if (auto* label = qobject_cast<const QLabel*>(control))
    return left + fm.horizontalAdvance(withoutAccelerators(label->text())) + 4;
  if (auto* radio = qobject_cast<const QRadioButton*>(control))
    return left + fm.horizontalAdvance(withoutAccelerators(radio->text())) + 25;
  if (qobject_cast<const QAbstractSpinBox*>(control) || qobject_cast<const QToolButton*>(control) ||
      qobject_cast<const QComboBox*>(control))
    return left + control->width() + 4;
  if (auto* button = qobject_cast<const QAbstractButton*>(control))
    return left + fm.horizontalAdvance(withoutAccelerators(button->text())) + 22;
  return left + control->width() + 4;
}

int FitControlToCaption(QWidget* control, bool force) {
  if (!control) return 0;
  const QFontMetrics fm = mainFontMetrics(control);
  // Starts from the current width, so other widget types change only when forced.
  int needed = control->width();
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
      widest = std::max(widest, fm.horizontalAdvance(combo->itemText(i)));
    // An empty combo box gets 30.
    needed = std::max(widest + 30, 25);
  } else if (qobject_cast<QRadioButton*>(control) || qobject_cast<QCheckBox*>(control)) {
    needed =
        fm.horizontalAdvance(withoutAccelerators(static_cast<QAbstractButton*>(control)->text())) +
        20;
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    needed = fm.horizontalAdvance(withoutAccelerators(button->text())) + 10;
  }
  if (force || control->width() < needed) {
    // The minimum width is cleared first so the resize can shrink below an earlier minimum; then
    // the new width is pinned as the minimum.
    control->setMinimumWidth(0);
    control->resize(needed, control->height());
    control->setMinimumWidth(needed);
  }
  return control->width();
}

QWidget* ScrollingBar(QWidget* bar, QWidget* parent) {
  auto* strip = new QScrollArea(parent);
  strip->setObjectName(bar->objectName() + QStringLiteral("Scroll"));
  strip->setFrameShape(QFrame::NoFrame);
  strip->setWidgetResizable(true);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  strip->setWidget(bar);
  strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The height reserves room for the horizontal scroll bar, so when it appears it does not cover
  // the bar.
  strip->setFixedHeight(bar->sizeHint().height() +
                        strip->horizontalScrollBar()->sizeHint().height());
  return strip;
}

void BringMainFormToFront() {
  // Work queued by the closing window (repaints, deferred deletes) runs first.
  QElapsedTimer clock;
  clock.start();
  // Pumps events for 200 ms in 10 ms steps before any window is raised.
  while (clock.elapsed() < 200) {
    interaction().processEvents();
    QThread::msleep(10);
  }
  // Every visible main window is restored if minimized, then raised, activated and focused.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->inherits("QMainWindow") || !top->isVisible()) continue;
    if (top->isMinimized()) top->showNormal();
    top->raise();
    top->activateWindow();
    top->setFocus();
  }
}

void FixDropPanelWidth(QWidget* panel, QSplitter* splitter) {
  // Leaves the splitter alone for a null argument, a panel wider than 100 pixels, or a panel the
  // splitter does not hold.
  if (!panel || !splitter || panel->width() > 100 || splitter->indexOf(panel) < 0) return;
  // The splitter's handle goes back to the panel's right; the panel keeps its width.
  const int width = panel->width();
  if (splitter->indexOf(panel) != 0) splitter->insertWidget(0, panel);
  QList<int> sizes = splitter->sizes();
  // The width difference is taken from the second pane, never below zero. Example: width 80 with
  // sizes [120, 400] gives delta -40 and sizes [80, 440].
  const int delta = width - sizes[0];
  sizes[0] = width;
  if (sizes.size() > 1) sizes[1] = std::max(0, sizes[1] - delta);
  splitter->setSizes(sizes);
}

void LoadCheckTreeFromText(QTreeWidget* tree, const QString& fileName,
                           const std::function<void(const QString& file)>& afterLoad) {
  if (!tree) return;
  const QStringList lines = SplitListLines(DecodeListFileDefault(ReadListFileBytes(fileName)));
  tree->clear();
  std::vector<QTreeWidgetItem*> parents;  // the last item of each level
  for (const QString& line : lines) {
    if (line.trimmed().isEmpty()) continue;
    int level = 0;
    while (level < line.size() && line[level] == u'\t') ++level;
    // A line indented deeper than the tree so far is clamped, so it hangs under the deepest
    // current item.
    level = std::min<int>(level, static_cast<int>(parents.size()));
    auto* item =
        level == 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(parents[size_t(level - 1)]);
    item->setText(0, line.mid(level));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    // Truncating and appending keeps parents[k] as the latest item at depth k, so a shallower line
    // closes the deeper branches.
    parents.resize(size_t(level));
    parents.push_back(item);
  }
  tree->expandAll();
  if (tree->topLevelItemCount() > 0) tree->setCurrentItem(tree->topLevelItem(0));
  // Called after filling, even when the file gave no items.
  if (afterLoad) afterLoad(fileName);
}

}  // namespace vx
