#pragma once
#include "platform/LazyLibrary.h"

// The libraries a feature loads when it first needs them (see LazyLibrary.h).
extern LazyLibrary SpeexLibrary;      // voice: the speech codec
extern LazyLibrary SpeexDspLibrary;   // voice: noise, gain and echo processing
extern LazyLibrary TurboJpegLibrary;  // video and screen frames, sent pictures
extern LazyLibrary HunspellLibrary;   // spelling
extern LazyLibrary XExtLibrary;          // screen capture: images in shared memory
extern LazyLibrary XInputLibrary;        // the conference speak key while another program is in front
extern LazyLibrary XTestLibrary;         // remote control: the pointer and keys of the screen
extern LazyLibrary XScreenSaverLibrary;  // away on idle: how long the user has been idle
extern LazyLibrary XFixesLibrary;        // screen sharing: whether the pointer shows at all
extern LazyLibrary PipeWireLibrary;      // screen sharing on Wayland: the portal's screen stream
extern LazyLibrary ResolvLibrary;        // the server's service record: parsing the answer
