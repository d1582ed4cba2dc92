/*
 * Gives the main window and its named controls their fonts and text colours from one table.
 * ApplyFormFonts walks the rows in order and finds each control by object name. It builds a font
 * from the row's face, pixel height and weight. It recolours the control's text only where the
 * row's colour is valid.
 */
#include "monitor/FormFonts.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

#include <array>

namespace {

// A default-constructed QColor is invalid, so rows using it skip the palette step and keep
// whatever colour the control already has.
const QColor kWindowText;            // the system's colour
const QColor kYellow(255, 255, 0);   // clYellow
const QColor kRed(255, 0, 0);        // clRed
const QColor kBlue(0, 0, 255);       // clBlue

const char* const kSong = "宋体";
const char* const kSans = "MS Sans Serif";

// The window's row comes first so that its children inherit before their own
// rows are applied.
const std::array kFormFonts{
    FormFont{"TFORM1", kSans, 11, false, kWindowText},
    FormFont{"Panel1", kSong, 37, true, kYellow},
    FormFont{"Label4", kSong, 96, true, kYellow},
    FormFont{"Label11", kSong, 19, true, kYellow},
    FormFont{"Label12", kSong, 19, true, kYellow},
    FormFont{"Label13", kSong, 19, true, kYellow},
    FormFont{"Label15", kSong, 19, true, kYellow},
    FormFont{"Label17", kSong, 19, true, kYellow},
    FormFont{"Label18", kSong, 19, true, kYellow},
    FormFont{"Label19", kSong, 19, true, kYellow},
    FormFont{"Label1", kSong, 16, true, kWindowText},
    FormFont{"Label2", kSong, 16, true, kWindowText},
    FormFont{"Label14", kSong, 16, true, kWindowText},
    FormFont{"Button1", kSans, 16, false, kWindowText},
    FormFont{"Memo1", kSans, 16, false, kWindowText},
    FormFont{"ComboBox3", kSans, 16, false, kWindowText},
    FormFont{"ComboBox4", kSans, 16, false, kWindowText},
    FormFont{"Label5", kSans, 16, true, kWindowText},
    FormFont{"Label6", kSans, 16, true, kWindowText},
    FormFont{"Label9", kSans, 16, true, kWindowText},
    FormFont{"Label8", kSans, 16, true, kWindowText},
    FormFont{"Label10", kSans, 16, true, kWindowText},
    FormFont{"ComboBox1", kSans, 13, true, kWindowText},
    FormFont{"ComboBox2", kSans, 13, true, kWindowText},
    FormFont{"BitBtn1", kSans, 19, true, kWindowText},
    FormFont{"BitBtn4", kSans, 16, true, kRed},
    FormFont{"BitBtn3", kSans, 11, true, kBlue},
};

} // namespace

void ApplyFormFonts(QWidget& form)
{
    for (const FormFont& row : kFormFonts) {
        const QString name = QString::fromUtf8(row.control);
        // findChild searches only the form's children, so the window's own row is matched by
        // comparing against the form's name first.
        QWidget* control = form.objectName() == name ? &form : form.findChild<QWidget*>(name);
        Q_ASSERT(control);
        QFont font(QString::fromUtf8(row.face));
        // Pixel size, not point size, so the height stays fixed whatever the screen's resolution;
        // Label4's row, for example, gives characters 96 pixels tall.
        font.setPixelSize(row.pixelHeight);
        font.setBold(row.bold);
        control->setFont(font);
        if (row.colour.isValid()) {
            QPalette palette = control->palette();
            // All three roles are set so labels, buttons and edit boxes alike show the colour;
            // BitBtn4's row turns its caption red.
            for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                palette.setColor(role, row.colour);
            control->setPalette(palette);
        }
    }
}
