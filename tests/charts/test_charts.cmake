# Charts: the font text form, the word cloud's layout, drawing and XML form, the
# tag cloud options and the word cloud window (offscreen, fixed random seed).
vx_test(test_charts SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/FontTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WordCloudTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TagOptionsTest.cpp
  LIBS vx_charts_forms
  GUI
)
