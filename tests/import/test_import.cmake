find_package(Qt6 REQUIRED COMPONENTS Test Network)
# Document loader, projects from documents, delimited and spreadsheet import, the new-project
# dispatch, and File > New Project... in the running program, offscreen.
vx_test(test_import SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TextTableImportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpreadsheetImportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentLoaderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PackageReadersTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitoringTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentProjectsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewProjectTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StataImportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpssImportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AccessImportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TripleSImportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewProjectFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MailImportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SecFilingsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RisImportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EndNoteImportTest.cpp
  ${PROJECT_SOURCE_DIR}/tests/ai/FakeServer.cpp
  ${PROJECT_SOURCE_DIR}/tests/shell/MainTestSupport.cpp
  LIBS vx_import_forms vx_mainwindow_forms PkgConfig::VX_LIBZIP PkgConfig::VX_SQLITE3 Qt6::Network Qt6::Test
  GUI
)
add_dependencies(test_import TW_Common)
