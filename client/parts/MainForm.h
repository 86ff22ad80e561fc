#pragma once

// The program's main form as code outside the parts reaches it. Code that nothing hands links to
// finds the form's links with hvLinks::OfMainForm() (client/parts/Links.h), the one way to find
// them; its window is MainFormWindow(). The main form's library names the form it holds here
// (SetMainFormSource) so that the features, which link only the libraries below them, find it
// without linking it.

class QMainWindow;
class hvLinks;

// The program's main form as a window; nullptr before it is made and after it is gone.
QMainWindow* MainFormWindow();

// What links.formWindow() answers (the window of the form the links belong to), for a file that
// includes no accessors' header (client/parts/Links.h).
QMainWindow& FormWindowOf(const hvLinks& links);

// Where hvLinks::OfMainForm() finds the program's main form: the main form's library answers with
// the form it holds at the moment (none: nullptr). Without a source there is no main form.
using hvMainFormSource = hvLinks* (*)();
// Answers the source it replaces (a test that stands in for the form puts it back).
hvMainFormSource SetMainFormSource(hvMainFormSource source);
