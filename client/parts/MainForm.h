#pragma once

// The program's main form as code outside the parts reaches it: its window and its part links.
// Code that nothing hands links to takes them here once, as the interfaces (MainFormLinks()) or
// as its floor's tier (Tier::MainForm(), client/parts/PartLinks.h). The main form names itself
// here (SetMainFormSource) so that the features, which link only the libraries below them, find
// it without linking it.

class QMainWindow;
class hvLinks;

// The program's main form as a window; nullptr before it is made and after it is gone.
QMainWindow* MainFormWindow();
// The links of the program's main form (only while it exists).
hvLinks& MainFormLinks();
// The same, or nullptr while there is no main form.
hvLinks* MainFormPartLinks();

// Where the accessors above find the program's main form: the main form's library answers with
// the form it holds at the moment (none: nullptr). Without a source there is no main form.
struct hvMainFormSource {
    QMainWindow* (*window)() = nullptr;
    hvLinks* (*links)() = nullptr;
};
void SetMainFormSource(hvMainFormSource source);
