#pragma once

#include <QByteArray>
#include <QChar>
#include <QStringView>

// 0 to 15 for the ASCII hex digits, -2 for a space, -1 for anything else.
int HexDigitValue(QChar c);

// One character: its HexDigitValue. Two characters: 16 times the first's
// value plus the second's, or -1 when either gives -1. Any other length: -1.
int HexToByte(QStringView text);

// The hex command text rule: runs of hex digits are read from the left in
// pairs, a lone digit is a byte of its own and takes the character after it
// along; every other character only divides runs.
QByteArray HexCommandBytes(QStringView text);
