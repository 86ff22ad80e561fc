/* Nothing: the module exists for the libraries it is linked with (see CMakeLists.txt). */
int halvenor_loaded_libraries;
