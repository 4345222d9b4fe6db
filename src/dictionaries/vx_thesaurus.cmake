# Thesauri and English word relations: the WordNet reader, thesaurus packages
# and the legacy thesaurus, quick synonym look-ups and the suggested words.
vx_core_library(vx_thesaurus SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/WordNet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MyThs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuickSynonyms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SuggestedWords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatchingWords.cpp
  DEPS vx_dictionaries vx_spelling vx_twcommon vx_services vx_platform PkgConfig::VX_LIBZIP
)

# The English thesaurus package of the program's "Proof/" and the English lemma
# list of the engine's "Lemmatization/" folder, built from Debian's WordNet
# (wordnet-base) and checked against the American spelling dictionary. The
# package is "WordNet.vth": the thesaurus list's "English" is the legacy file.
add_executable(vx_make_thesaurus ${PROJECT_SOURCE_DIR}/src/tools/make-thesaurus/MakeThesaurus.cpp)
target_link_libraries(vx_make_thesaurus PRIVATE vx_thesaurus)
target_compile_options(vx_make_thesaurus PRIVATE ${VX_WARNINGS})
set_target_properties(vx_make_thesaurus PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(VX_WORDNET_DIR /usr/share/wordnet)
if(EXISTS ${VX_WORDNET_DIR}/index.noun)
  set(_vx_american "${CMAKE_BINARY_DIR}/bin/Proof/American.pdct")
  set(_vx_thesaurus_deps vx_make_thesaurus ${VX_WORDNET_DIR}/index.noun ${VX_WORDNET_DIR}/data.noun)
  if(EXISTS /usr/share/dict/american-english)
    list(APPEND _vx_thesaurus_deps ${_vx_american})
  endif()
  add_custom_command(
    OUTPUT "${CMAKE_BINARY_DIR}/bin/Proof/WordNet.vth" "${CMAKE_BINARY_DIR}/bin/Lemmatization/English.lemm"
    COMMAND vx_make_thesaurus ${VX_WORDNET_DIR} ${_vx_american}
            "${CMAKE_BINARY_DIR}/bin/Proof/WordNet.vth"
            "${CMAKE_BINARY_DIR}/bin/Lemmatization/English.lemm"
    DEPENDS ${_vx_thesaurus_deps}
    COMMENT "Building the English thesaurus and lemma list from WordNet"
    VERBATIM)
  add_custom_target(vx_english_thesaurus ALL
    DEPENDS "${CMAKE_BINARY_DIR}/bin/Proof/WordNet.vth" "${CMAKE_BINARY_DIR}/bin/Lemmatization/English.lemm")
else()
  message(STATUS "English thesaurus left out: ${VX_WORDNET_DIR} is missing (Debian package wordnet-base)")
endif()
