#pragma once
// The named-entity window in the program: created by the Extraction pager on
// its first visit to "Named Entities", docked on "PageNER", its context,
// output and rights connected, its results cleared when the project closes.

namespace vx {

class TNamedEntityDlg;

// The window once the pager made it; null before.
TNamedEntityDlg* NamedEntityDlg();

void WireNamedEntityWindow();
// "Word frequency analysis": its form in the registry, the count of a grid
// column handed to it, and the outputs of its table.
void WireWordFrequencyWindow();

}  // namespace vx
