find_package(Qt6 REQUIRED COMPONENTS Test)
# The main window's life, pages and modes, the command line and the single
# instance, offscreen.
vx_test(test_mainwindow SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MainLifecycleTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainCommandsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HookGuardTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListEditingFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectUsersTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpellingFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AddWordsFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VariableChoiceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateCheckTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainAICommandsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThesaurusFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewModelFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UnknownFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkosImportFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WordGridActionsFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SuggestionsPanelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CategoryAnalysesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageStateFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartPanelWiringTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ai/FakeServer.cpp
  LIBS vx_mainwindow_forms ZLIB::ZLIB Qt6::Test
  GUI
)
# The update check's tests share the AI tests' fake HTTP server.
target_include_directories(test_mainwindow PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../ai)
# The hook guard's allow-list: one hook per line with the reason it may stay empty.
# Named from the executables' folder: an absolute path would keep another checkout from the
# compiler cache.
file(RELATIVE_PATH _vx_allowlist_rel ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
     ${CMAKE_CURRENT_LIST_DIR}/hook-allowlist.txt)
target_compile_definitions(test_mainwindow PRIVATE VX_HOOK_ALLOWLIST="${_vx_allowlist_rel}")
# The commands run on the sample tool's project with the text engine.
add_dependencies(test_mainwindow vx_make_sample TW_Common)
