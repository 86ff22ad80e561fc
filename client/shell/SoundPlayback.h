#pragma once
#include <QString>

#include <functional>

// The one way the client makes a sound: WAV files as short effects, MP3 files on a media player
// whose end is reported back. A machine without a sound device plays nothing and reports no
// error. While a hook is set nothing is played and every request goes to the hook instead, so
// tests can see what would play.
namespace soundplayback {

enum class Request { Wav, Mp3, Stop };

void PlayWav(const QString& path);
// finished runs once, on the user-interface thread, when the MP3 has played to its end.
void PlayMp3(const QString& path, std::function<void()> finished);
void StopAll();

using Hook = std::function<void(Request request, const QString& path)>;
void SetHook(Hook hook);

}  // namespace soundplayback
