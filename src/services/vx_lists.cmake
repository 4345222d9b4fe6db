# Working string lists, wildcards, tokens and list files, numeric containers
# and probability functions: the shared helpers every analysis uses.
vx_core_library(vx_lists SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SListType.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StringList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/F_StrLst.cpp
  ${CMAKE_CURRENT_LIST_DIR}/S_StrLst.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Scrambling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PngFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Wildcards.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WideMatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Tokens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KCSdyn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Probability.cpp
  DEPS vx_platform
)
