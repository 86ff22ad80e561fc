#include "platform/SystemLibraries.h"

// The run-time names come from the build, which reads them off the libraries it compiled against.
constinit LazyLibrary SpeexLibrary(HV_SPEEX_SONAME);
constinit LazyLibrary SpeexDspLibrary(HV_SPEEXDSP_SONAME);
constinit LazyLibrary TurboJpegLibrary(HV_TURBOJPEG_SONAME);
constinit LazyLibrary HunspellLibrary(HV_HUNSPELL_SONAME);
