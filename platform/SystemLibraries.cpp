#include "platform/SystemLibraries.h"

// The run-time names come from the build, which reads them off the libraries it compiled against.
constinit LazyLibrary SpeexLibrary(HV_SPEEX_SONAME);
constinit LazyLibrary SpeexDspLibrary(HV_SPEEXDSP_SONAME);
constinit LazyLibrary TurboJpegLibrary(HV_TURBOJPEG_SONAME);
constinit LazyLibrary HunspellLibrary(HV_HUNSPELL_SONAME);
constinit LazyLibrary XExtLibrary(HV_XEXT_SONAME);
constinit LazyLibrary XInputLibrary(HV_XI_SONAME);
constinit LazyLibrary XTestLibrary(HV_XTST_SONAME);
constinit LazyLibrary XScreenSaverLibrary(HV_XSS_SONAME);
constinit LazyLibrary XFixesLibrary(HV_XFIXES_SONAME);
constinit LazyLibrary PipeWireLibrary(HV_PIPEWIRE_SONAME);
constinit LazyLibrary ResolvLibrary(HV_RESOLV_SONAME);
