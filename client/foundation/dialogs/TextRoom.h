#pragma once
// The room a control's text needs in the control's own font. The forms keep their design sizes
// and positions, made for the font they were designed with; a desktop font may be wider, and a
// form then widens the control (and moves what follows) by what these say.
class QComboBox;
class QWidget;

namespace textroom {

// The width a drop-down needs to show its widest item whole, with its frame and arrow.
int ComboWidth(const QComboBox* combo);
// The width a label, check box, radio button or push button needs for its text.
int TextWidth(const QWidget* control);

}  // namespace textroom
