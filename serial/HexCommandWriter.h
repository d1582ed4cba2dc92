#pragma once

#include <QString>

// Converts hex command text to bytes, counts them and writes them to the port.
// False once it has reported a failed write and the operator has closed the
// message.
bool SendHexCommand(const QString& text);
