#pragma once

#include <QColor>

class QWidget;

// One font of the main window's form: the face, the character height in
// pixels (a Windows font height of -n), bold or regular, and the colour. An
// invalid colour is the system's colour for the control (window text, or
// button text on a plain button), left as the palette has it.
struct FormFont {
    const char* control; // object name; the window's own is "TFORM1"
    const char* face;
    int pixelHeight;
    bool bold;
    QColor colour;
};

// Gives each control of the table its font, and its colour where one is set;
// a control without a row takes its parent's, as Qt propagates fonts.
void ApplyFormFonts(QWidget& form);
