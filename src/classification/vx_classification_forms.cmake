# The features page of the classification window and its selection dialog.
find_package(Qt6 REQUIRED COMPONENTS Charts)
vx_forms_library(vx_classification_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SelectFeaturesFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FeaturesPageFrm.cpp
  DEPS vx_classification Qt6::Charts
)
