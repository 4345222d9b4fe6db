#pragma once
// Small widget routines the windows share: placing a control after a
// translated caption, widening a control to its text, bringing the main
// window back to the front, keeping a drop panel's splitter beside it, and a
// check tree loaded from tab-indented lines.
#include <QString>
#include <functional>

class QSplitter;
class QTreeWidget;
class QWidget;

namespace vx {

// The x coordinate just right of the control's caption, measured with the
// main window's font: label left + text + 4; radio button left + text + 25;
// spin box, tool button or combo box left + width + 4; a check box left +
// caption without accelerators + 22.
int ControlTextRight(const QWidget* control);

// Widens a button (caption + 10), radio button or check box (caption + 20) or
// combo box (widest item + 30, at least 25) to its text, always when forced;
// the control's width afterwards.
int FitControlToCaption(QWidget* control, bool force);

// A strip that holds `bar` and scrolls it sideways when the window is narrower than the bar, so
// that a long tool bar never forces its window wider than the screen. Lay out the strip in the
// bar's place.
QWidget* ScrollingBar(QWidget* bar, QWidget* parent);

// After 200 ms of pending work, the main window comes to the front with the focus.
void BringMainFormToFront();

// A panel of at most 100 pixels gets the splitter back on its right, keeping
// its width; a wider panel is left alone. The splitter's first widget is the panel.
void FixDropPanelWidth(QWidget* panel, QSplitter* splitter);

// The tree from a file of lines indented with one TAB per level: every item
// checkable and without expand button, the first one selected. Then
// `afterLoad` with the file (the change journal of that model). Throws when
// the file cannot be read.
void LoadCheckTreeFromText(QTreeWidget* tree, const QString& fileName,
                           const std::function<void(const QString& file)>& afterLoad = {});

}  // namespace vx
