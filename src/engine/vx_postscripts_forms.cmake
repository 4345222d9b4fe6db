# The script list, the script editor and its dialogs, the function editor and the document
# transform dialog. The editors are QScintilla widgets (libqscintilla2-qt6-dev, no pkg-config).
find_library(VX_QSCINTILLA_LIBRARY qscintilla2_qt6 REQUIRED)
find_path(VX_QSCINTILLA_INCLUDE Qsci/qsciscintilla.h
  PATHS /usr/include/x86_64-linux-gnu/qt6 /usr/include/qt6 REQUIRED)
vx_forms_library(vx_postscripts_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ScriptEditorFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PythonFrm.cpp
  DEPS vx_postscripts vx_package ${VX_QSCINTILLA_LIBRARY}
)
target_include_directories(vx_postscripts_forms PUBLIC ${VX_QSCINTILLA_INCLUDE})
