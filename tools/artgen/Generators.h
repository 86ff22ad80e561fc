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
// The program's icon in the icon theme's sizes: themeFolder (ending in "/") + "<n>x<n>/apps/" +
// iconName + ".png". False when one could not be written.
bool GenerateProgramIcons(const QString& themeFolder, const QString& iconName);
