#pragma once
#include "platform/LazyLibrary.h"

// The libraries a feature loads when it first needs them (see LazyLibrary.h).
extern LazyLibrary SpeexLibrary;      // voice: the speech codec
extern LazyLibrary SpeexDspLibrary;   // voice: noise, gain and echo processing
extern LazyLibrary TurboJpegLibrary;  // video and screen frames, sent pictures
extern LazyLibrary HunspellLibrary;   // spelling
