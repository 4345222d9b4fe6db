# The categorization model: tree item syntax, model information, the ".vmodel"
# file, the active model handed to the text engine, the list of overlaps, the
# change journal, and the model files and archives of the model bar.
vx_core_library(vx_dictionaries SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ItemSyntax.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CategoryTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextLines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelInformation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CategorizationModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ActiveModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Overlaps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChangeJournal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelArchive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TreeEdits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CategoryTreeModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExclusionEdits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SubstitutionEdits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WarningsCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PanelControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Undo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EntryDialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AddWords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CategoryPicker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DropPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RuleText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegexEntries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SubstitutionReview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DictTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelMarkers.cpp
  DEPS vx_twcommon vx_lists vx_shellutil vx_services vx_state vx_platform vx_package ZLIB::ZLIB
       vx_tables vx_access
)
