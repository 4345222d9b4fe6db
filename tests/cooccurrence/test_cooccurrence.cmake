# Co-occurrence: coefficients and pair tables (expected values from the SciPy
# scripts beside the tests), matrices and work files, clustering and the
# dendrogram, the engine's counts on a hand-counted corpus.
vx_test(test_cooccurrence SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CoefficientsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClusteringTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatrixTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EngineCorpusTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DendrogramFrmTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MdsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MapsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MapPageFrmTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClusterQualityTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HeatMapTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HeatMapFrmTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TargetMatrixTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CoocMatrixFrmTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClusterNamingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CircularDendrogramTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatrixComparisonTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkDiagramTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetworkExportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiagramFrmTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CompareMatrixFrmTest.cpp
  LIBS vx_cooccurrence_forms
  GUI
)
add_dependencies(test_cooccurrence TW_Common)
