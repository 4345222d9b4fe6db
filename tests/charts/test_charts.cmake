# Charts: the font text form, the word cloud's layout, drawing and XML form, the
# tag cloud options and the word cloud window (offscreen, fixed random seed), the
# palettes and their dialogs, the bubble plot and its window, the map chart options,
# the frequency chart and its window, the table and variable charts and their windows.
vx_test(test_charts SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BarChartTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BubblePlotTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MapChartOptionsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PaletteTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WordCloudTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TagOptionsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableChartTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableChartFormTest.cpp
  LIBS vx_charts_forms
  GUI
)
