# Classification: the classifiers and feature statistics against scikit-learn and
# SciPy (the scripts beside the tests), the selection rules, learning and validation
# on a fake run with measures against scikit-learn, and the window offscreen; the
# word-vector table against numpy and its trainer vx-word2vec.
vx_test(test_classification SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ClassifierTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FeatureStatisticsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FeaturesPageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassificationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HistoryExperimentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassificationModelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassificationOutputTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WordEmbeddingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartEditorWiringTest.cpp
  LIBS vx_classification_forms vx_embedding
  GUI
)
add_dependencies(test_classification vx-word2vec)
