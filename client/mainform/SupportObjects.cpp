// The support objects of the main form. They are defined here, together and in one fixed order,
// because objects of one translation unit are constructed in the order they are defined (before
// main() runs) and destroyed in exactly the reverse order when the program exits: that is the
// lifetime every subsystem relies on. A subsystem declares its object in its own header and
// defines it here, in its row of the order below; rows whose class does not exist yet are kept
// as comments so the order stays visible. A constinit row is built before any of them (nothing
// runs for it) and so goes after all of them at exit; its destructor needs no other object.
#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "client/chat/hvChanVis.h"
#include "client/inputtext/hvPopupMenuInputText.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/launcher/hvExternalProcesses.h"
#include "client/extensions/hvPluginsClass.h"
#include "client/media/AudioPreprocess.h"
#include "client/media/ConferenceObjects.h"
#include "client/media/hvUserListVideo.h"
#include "client/media/hvVideoConfAudioOut.h"
#include "client/media/hvVideoConfCapture.h"
#include "client/media/hvVideoConfWaveIn.h"
#include "client/media/hvScreenStreamReceive.h"
#include "client/media/hvScreenStreamSend.h"
#include "client/media/hvWaveIn.h"
#include "client/foundation/wire/hvStringList.h"
#include "platform/DirectSoundOut.h"
#include "client/protocol/hvCryptClient.h"
#include "client/shell/hvBtSmilies.h"
#include "client/shell/hvGraphics.h"

/*  1 */ hvGraphics MainGraphics;
/*  2 */ hvChanVis ChanVis;
/*  3 */ constinit hvChatUsers ChatUsers;
/*  4 */ hvAccounts Accounts;
/*  5 */ hvIgnoreList IgnoreList;
/*  6 */ hvChannels Channels;
//  7 UsersListMain         hvUsersList
//  8 UsersListStat         hvUsersList
/*  9 */ hvUserListVideo UserListVideo;
/* 10 */ hvSmilies Smilies;
/* 11 */ hvBtSmilies BtSmilies;
/* 12 */ hvBorders SmiliesPanelBorders;
/* 13 */ constinit hvPluginsClass Plugins;
/* 14 */ hvClientLogs ClientLogs;
/* 15 */ hvWaveIn CallWaveIn;
/* 16 */ hvAudioPreprocess CallPreprocess;
/* 17 */ hvAudioPreprocess ConferencePreprocess;
/* 18 */ hvDirectSoundOut CallSoundOut;
// The decoders of call voice, one per peer, beside the call playback they feed.
hvSpeexDecoders CallSpeexDecoders;
/* 19 */ hvDirectSoundOut ConferenceSoundOut;
// 20 UdpRetryQueue         hvcQueneData
// 21 TrayPopupMessages     hvTrayPopupMessagesClass
/* 22 */ hvUserGroups UserGroups;
// 23 UserPopupMenus        hvUserPopupMenu[7]
/* 24 */ hvVideoConfCapture VideoConfCapture;
/* 25 */ hvVideoConfWaveIn VideoConfWaveIn;
/* 26 */ hvVideoConfAudioOut VideoConfAudioOut;
/* 27 */ hvExternalProcesses ExternalProcesses;
/* 28 */ hvCryptClient CryptClient;
/* 29 */ hvScreenStreamSend ScreenStreamSend;
/* 30 */ hvScreenStreamReceive ScreenStreamReceive;
/* 31 */ hvStringList PendingConferenceFrames;
// 32 SoundOutputDevices       hvStringList
/* 33 */ hvPopupMenuInputText InputTextMenu;
