# Charts core: the colour palettes and the custom palettes, the font text form of
# the option dialogs, the word cloud (layout, drawing, XML form), the tag cloud
# settings, the bubble plot, the look of the map charts, the frequency chart's data, the
# charts of tables (series by rows) and of one variable (histogram, box plot).
find_package(Qt6 REQUIRED COMPONENTS Svg)
vx_core_library(vx_charts SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BarChartData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BarChartOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BubblePlot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartColors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MapChartStyle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Palettes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WordCloud.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TagCloudSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableChart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VariableChart.cpp
  DEPS vx_services Qt6::Svg
)
