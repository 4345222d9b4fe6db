#include "shell/ReportsWiring.h"

#include "data/ReportStore.h"
#include "dictionaries/SubstitutionEdits.h"
#include "platform/Spreadsheet.h"
#include "platform/SpreadsheetWriter.h"
#include "reports/EditDescFrm.h"
#include "reports/ReportFrm.h"
#include "reports/ReportOptionsFrm.h"
#include "shell/FormRegistry.h"
#include "shell/Verbole2.h"

namespace vx {

void WireReports() {
  ReportStoreHooks& hooks = reportStores().hooks;
  hooks.EditDescription = [](QString& title, QString& description) {
    TEditDescDlg dialog(Form1());
    return dialog.EditDescription(title, description);
  };
  hooks.LoadSpreadsheet = [](const QString& path, ReportGrid& grid) {
    try {
      const std::vector<QStringList> rows = ReadFirstWorksheet(path);
      int columns = 1;
      for (const QStringList& row : rows) columns = std::max(columns, int(row.size()));
      grid.setSize(columns, std::max(2, int(rows.size())));
      for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) grid.setText(c, int(r), rows[r][c]);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  // The substitution list's Excel export writes through the one workbook writer.
  substitutionFileReaders().writeXlsx = [](const std::vector<QStringList>& rows,
                                           const QString& file) {
    WriteSpreadsheetRows(file, rows);
  };
  RegisterFormFactory("TReportDlg", [](QWidget* main) { return new TReportDlg(main); });
  RegisterFormFactory("TReportOptionsDlg",
                      [](QWidget* main) { return new TReportOptionsDlg(main); });
}

}  // namespace vx
