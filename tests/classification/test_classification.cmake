# Classification: the classifiers and feature statistics against scikit-learn and
# SciPy (the scripts beside the tests), the selection rules, and the features page
# offscreen.
vx_test(test_classification SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ClassifierTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FeatureStatisticsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FeaturesPageTest.cpp
  LIBS vx_classification_forms
  GUI
)
