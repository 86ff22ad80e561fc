# The corpus of outside input (tests/corpus/<parser>/) run through the parsers: the client's and,
# for month logs, the history viewer's repair.
file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/test_*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
halvenor_test(corpus SOURCES ${_sources} LIBS hv_testsupport hv_client hv_historyviewer Qt6::Test LABELS corpus)
# The server frames run through a whole client, which reads the generated skin and packs.
if(TARGET halvenor_art)
  add_dependencies(corpus halvenor_art)
endif()
