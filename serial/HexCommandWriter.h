#pragma once

#include <QString>

// Converts hex command text to bytes, counts them and writes them to the port.
void SendHexCommand(const QString& text);
