#pragma once

// Reading the system's font configuration (its XML files and font caches) is most of what the
// first text of a program costs. The client starts that reading on a thread of its own as the
// program starts, while the toolkit sets itself up, and joins that thread before it asks for the
// font list: the list then finds the configuration read. The font library keeps one
// configuration for the process and is safe to call from several threads, so a font asked for
// before the join is only slower, never wrong.

// Starts the reading once, when the program may run on a second processor; later calls do
// nothing.
void StartFontConfigWarmUp();
// Joins the reading's thread, if it was started and not yet joined. Cheap otherwise.
void FinishFontConfigWarmUp();
// Whether a reading was started and its thread not yet joined.
bool FontConfigWarmUpPending();
