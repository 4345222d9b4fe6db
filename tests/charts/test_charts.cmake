find_package(Qt6 REQUIRED COMPONENTS Network)
# Charts: the font text form, the word cloud's layout, drawing and XML form, the
# tag cloud options and the word cloud window (offscreen, fixed random seed), the
# palettes and their dialogs, the bubble plot and its window, the map chart options,
# the frequency chart and its window, the table and variable charts and their windows;
# geocoding against a fake service on 127.0.0.1 and the mapping variables.
vx_test(test_charts SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BarChartTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BubblePlotTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MapChartOptionsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PaletteTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WordCloudTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TagOptionsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeocodingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MapFilesTest.cpp
  ${PROJECT_SOURCE_DIR}/tests/ai/FakeServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableChartTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableChartFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartEditorTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartOptions3Test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartPanelTest.cpp
  LIBS vx_charts_forms vx_geo_forms vx_geo vx_http Qt6::Network
  GUI
)
