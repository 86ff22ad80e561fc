// This library's support objects, each in its row of the program's one order
// (client/parts/SupportObjects.h).
#include "client/foundation/wire/hvStringList.h"
#include "client/media/AudioPreprocess.h"
#include "client/media/ConferenceObjects.h"
#include "client/media/hvScreenStreamReceive.h"
#include "client/media/hvScreenStreamSend.h"
#include "client/media/hvUserListVideo.h"
#include "client/media/hvVideoConfAudioOut.h"
#include "client/media/hvVideoConfCapture.h"
#include "client/media/hvVideoConfWaveIn.h"
#include "client/media/hvWaveIn.h"
#include "platform/DirectSoundOut.h"
#include "client/parts/SupportObjects.h"

// Defines the objects behind calls, conferences and screen sharing as globals, so that code such
// as MediaPart reaches them by name instead of owning them. One-to-one calls and conferences have
// separate preprocessing and sound output objects, so the state of one is not the state of the
// other. The macro after each name ties the object to its row in the common order.
hvUserListVideo UserListVideo HV_SUPPORT_OBJECT(UserListVideo);
hvWaveIn CallWaveIn HV_SUPPORT_OBJECT(CallWaveIn);
hvAudioPreprocess CallPreprocess HV_SUPPORT_OBJECT(CallPreprocess);
hvAudioPreprocess ConferencePreprocess HV_SUPPORT_OBJECT(ConferencePreprocess);
hvDirectSoundOut CallSoundOut HV_SUPPORT_OBJECT(CallSoundOut);
// The decoders are placed relative to CallSoundOut instead of by their own name, so moving that
// object's row concerns them too.
hvSpeexDecoders CallSpeexDecoders HV_SUPPORT_OBJECT_AFTER(CallSoundOut);
hvDirectSoundOut ConferenceSoundOut HV_SUPPORT_OBJECT(ConferenceSoundOut);
hvVideoConfCapture VideoConfCapture HV_SUPPORT_OBJECT(VideoConfCapture);
hvVideoConfWaveIn VideoConfWaveIn HV_SUPPORT_OBJECT(VideoConfWaveIn);
hvVideoConfAudioOut VideoConfAudioOut HV_SUPPORT_OBJECT(VideoConfAudioOut);
hvScreenStreamSend ScreenStreamSend HV_SUPPORT_OBJECT(ScreenStreamSend);
hvScreenStreamReceive ScreenStreamReceive HV_SUPPORT_OBJECT(ScreenStreamReceive);
hvStringList PendingConferenceFrames HV_SUPPORT_OBJECT(PendingConferenceFrames);
