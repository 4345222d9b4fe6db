# AI engines: the HTTP client and the adapters against a fake server on
# 127.0.0.1, the key stores, the engine list and the AI dialogs; the query hub
# with a fake transport and clock.
find_package(Qt6 REQUIRED COMPONENTS Network)
vx_test(test_ai GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/FakeServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIAnswerFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIDocTasksTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIEnginesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIHubTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AISettingsTest.cpp
  LIBS vx_ai_forms vx_ai vx_http Qt6::Network
)
