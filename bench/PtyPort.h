#pragma once

#include "monitor/TForm1.h"
#include "tools/pty/PseudoTerminal.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

// Opens the window's port on the pseudo-terminal at 115200 with its port
// button; a benchmark whose port does not open has nothing to measure.
inline void OpenPortOnPty(TForm1& form, const PseudoTerminal& pty, const char* run)
{
    form.ComboBox1->setEditText(QString::fromStdString(pty.slavePath()));
    form.ComboBox2->setEditText(QStringLiteral("115200"));
    form.BitBtn1->click();
    if (!form.PortOpen) {
        std::fprintf(stderr, "%s: the port did not open\n", run);
        std::exit(1);
    }
}
