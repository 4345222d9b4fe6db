# vx-word2vec: the word-vector trainer beside the program, over libfasttext.
pkg_check_modules(VX_FASTTEXT REQUIRED IMPORTED_TARGET fasttext)
add_executable(vx-word2vec ${PROJECT_SOURCE_DIR}/src/tools/vx-word2vec/Word2Vec.cpp)
target_link_libraries(vx-word2vec PRIVATE PkgConfig::VX_FASTTEXT)
target_compile_options(vx-word2vec PRIVATE ${VX_WARNINGS})
set_target_properties(vx-word2vec PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
