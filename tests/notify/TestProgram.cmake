# The notification programs' tests link their own libraries and a main of their own, not the
# client; the tests of the client's side of the notifiers (tests/messages, tests/transfer,
# tests/chat/windows) start the real programs.
file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
halvenor_test(notify SOURCES ${_sources} LIBS hv_notify hv_transfernotify Qt6::Test LABELS notify)
# Xlib's macros (None, Status, Bool...) must not reach the tests batched with it.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/test_TaskbarProbe.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
