#pragma once

#include <functional>

class QAccessibleEvent;
class RichView;

// What assistive technology (a screen reader through the toolkit's accessibility bridge) sees of a
// rich view: one text object whose lines are the view's paragraphs, each as it reads on screen (a
// text run's text, a picture by its name or the view's description of it, a table's cells row by
// row), with the caret and the selection of the view. The text is made when it is asked for, a
// paragraph at a time; adding lines costs nothing while no assistive technology listens.

// Registers the rich views' accessible interface with the toolkit (once; every view calls it).
void RVInstallAccessibility();

// Tells assistive technology of the paragraphs from `fromPara` to the end, just added: a text
// insertion at the end of the view's text (and a polite announcement where the toolkit has them),
// sent only while an assistive technology listens and the view is shown in the active window.
void RVAnnounceNewParagraphs(RichView& view, int fromPara);

// Whether assistive technology listens: the toolkit's answer (its bridge is on), or a listener set
// in its place.
bool RVAccessibilityActive();
// Hands an event to the toolkit's bridge, or to the listener set in its place.
void RVNotifyAccessibility(QAccessibleEvent* event);
// For tests and benchmarks on a platform without a bridge (offscreen): a listener that takes the
// views' events as the bridge would. Empty: the toolkit's bridge again.
void RVSetAccessibilityListener(std::function<void(QAccessibleEvent*)> listener);
