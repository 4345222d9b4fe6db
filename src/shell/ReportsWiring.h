#pragma once
// The reporting side in the running program: the page title dialog behind the report store,
// spreadsheets read into report pages, and the report window and its options in the form
// registry.
namespace vx {

void WireReports();

}  // namespace vx
