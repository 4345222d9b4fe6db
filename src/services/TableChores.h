#pragma once
// Index housekeeping of a data table.

namespace vx {

class XbaseTable;

// When the table has a name and is open: natural order, then every index
// closed. A failure shows the table's state ("Active" or "Not active") and the
// work goes on.
void CloseAllIndexes(XbaseTable& table);

}  // namespace vx
