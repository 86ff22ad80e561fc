// Nothing: the module exists for the libraries it is linked with (see CMakeLists.txt).
extern "C" {
int halvenor_loaded_libraries = 0;
}
