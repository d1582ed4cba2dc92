#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>

// Bytes handed to the port for writing since start or the last clear; Label9
// shows it.
extern std::int32_t TxTotal;

// 0 to 15 for the ASCII hex digits, -2 for a space, -1 for anything else.
int HexDigitValue(QChar c);

// One character: its HexDigitValue. Two characters: 16 times the first's
// value plus the second's, or -1 when either gives -1. Any other length: -1.
int HexToByte(QStringView text);

// The hex command text rule: runs of hex digits are read from the left in
// pairs, a lone digit is a byte of its own and takes the character after it
// along; every other character only divides runs.
QByteArray HexCommandBytes(QStringView text);

// Converts hex command text to bytes, counts them and writes them to the port.
// False once it has reported a failed write and the operator has closed the
// message.
bool SendHexCommand(const QString& text);
