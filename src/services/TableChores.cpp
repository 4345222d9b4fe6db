/*
 * Puts an open, named Xbase table into index order 0 and drops its indexes, showing its active
 * state if either step throws.
 */
#include "services/TableChores.h"

#include <exception>

#include "platform/XbaseTable.h"
#include "services/Messages.h"

namespace vx {

void CloseAllIndexes(XbaseTable& table) {
  if (table.tableName.isEmpty() || !table.active()) return;
  try {
    table.setIndexOrder(0);
    table.dropIndexes();
  } catch (const std::exception&) {
    ShowMessageText(table.active() ? QStringLiteral("Active") : QStringLiteral("Not active"));
  }
}

}  // namespace vx
