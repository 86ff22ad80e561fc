# The image viewer's tests link the viewer's own library and a main of their own, not the client.
file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
halvenor_test(imageviewer SOURCES ${_sources} LIBS hv_imageviewer Qt6::Test LABELS imageviewer)
add_dependencies(imageviewer halvenor_data)
# One test runs the viewer program on an X display of its own and types into it (XTest): it
# builds the test support's virtual display itself rather than linking the support, which brings
# the client.
target_sources(imageviewer PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/VirtualDisplay.cpp)
target_link_libraries(imageviewer PRIVATE PkgConfig::X11EXTENSIONS)
add_dependencies(imageviewer halvenor-image-viewer)
