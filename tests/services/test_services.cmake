vx_test(test_services SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/InteractionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessagesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FoldersTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkFolderTest.cpp
  LIBS vx_services PkgConfig::VX_LIBZIP
)
