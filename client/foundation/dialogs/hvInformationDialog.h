#pragma once
#include <QString>

class QCheckBox;
class QDialog;
class QWidget;

// An information box with OK and a "do not show again" box. A silenced box is remembered in
// Config/Dialogs.ini (a section named by the box's identifier with "Hide" = 1) and never shown
// again. Built at run time; usually a static object of the module that uses it.
class hvInformationDialog {
public:
    hvInformationDialog() { Init(); }
    ~hvInformationDialog() { Cleanup(); }
    void Init();
    void Cleanup();

    // Shows the box modally unless it was silenced or is already open. The text may hold the two
    // characters backslash and n for a line break; the height is in pixels at 96 dpi.
    void Show(QWidget* parent, const QString& identifier, const QString& text, int clientHeight);
    void OkClick();

    quint8 HideState = 2;  // 2 not yet read, 0 show, 1 silenced
    QString DialogId;
    QDialog* Form = nullptr;
    QCheckBox* DontShowBox = nullptr;
};
