#pragma once
#include <QString>

// The default skin at one scale, written as a folder at root (ending in "/").
void GenerateDefaultSkin(const QString& root, double scale);
// The default graphic packs, one zip archive each, into folder (ending in "/").
bool GenerateGraphicPacks(const QString& folder);
// The default event sounds, short WAV tones, into folder (ending in "/").
void GenerateSounds(const QString& folder);
// The history viewer's tool-button pictures into folder (ending in "/").
void GenerateHistoryViewerButtons(const QString& folder);
