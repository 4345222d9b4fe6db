#pragma once
// The word grid's commands that hand words to other windows, joined to the
// main window: "To categorization dictionary...", "Remove temporarily",
// "Keyword Retrieval...", the drag of rows onto the dictionaries drop panel,
// "Chart selected rows" of the Frequencies tool bar, the category tree's
// "Keyword-in-context" and "View match...", the substitution grid's
// "Keyword-in-Context", the dictionary builder of the suggestions menu and the
// chart windows' file saving.
#include <QString>
#include <functional>

class QDrag;

namespace vx {

void WireWordGridActions();

// TForm1.RetrieveCodes: keyword retrieval preset for the items (words joined by
// character 31 or ";"). `what` < 0 keeps the window's unit; mode 4 shows and
// closes the window at once. The results-out-of-date state comes back as it
// was however the window ends.
void RetrieveCodes(const QString& items, int what, int mode, const QString& title, int context,
                   const QString& variables);

// The drag of word-grid rows; tests replace the blocking QDrag::exec.
std::function<Qt::DropAction(QDrag& drag)>& WordGridDragExec();
// Starts the drag of the selected rows (as text/plain lines); true when the
// panel took them, the rows then leave the grid.
bool StartWordGridDrag();

}  // namespace vx
