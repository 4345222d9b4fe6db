# Classifiers (naive Bayes, k nearest neighbours), the statistics of the
# features against the classes, their selection and weights, learning and
# validation of the classification window over the last run.
vx_core_library(vx_classification SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ClassifierText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MyNB.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MyKnn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FeatureStatistics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FeatureSelection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Classification.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassificationHistory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExperimentTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassificationModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelApplication.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassificationEngineSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExternalTable.cpp
  DEPS vx_runconfig vx_twcommon vx_data vx_lists vx_shellutil vx_services vx_dictionaries vx_platform vx_package
)
