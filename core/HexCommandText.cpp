/*
 * Converts hex command text to bytes: HexDigitValue classifies one character, HexToByte combines
 * one or two, and HexCommandBytes scans the text and feeds it digit pairs.
 */
#include "core/HexCommandText.h"

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return u == u' ' ? -2 : -1;
}

int HexToByte(QStringView text)
{
    if (text.size() == 1) return HexDigitValue(text[0]);
    if (text.size() != 2) return -1;
    const int high = HexDigitValue(text[0]);
    const int low = HexDigitValue(text[1]);
    if (high == -1 || low == -1) return -1;
    return high * 16 + low;
}

QByteArray HexCommandBytes(QStringView text)
{
    const auto isDigit = [text](qsizetype i) { return HexDigitValue(text[i]) >= 0; };
    const qsizetype n = text.size();
    QByteArray bytes;
    bytes.reserve((n + 1) / 2);
    qsizetype i = 0;
    while (i < n) {
        if (!isDigit(i)) {
            ++i;
            continue;
        }
        if (i + 1 < n && isDigit(i + 1)) {
            bytes.append(static_cast<char>(HexToByte(text.sliced(i, 2))));
        } else {
            // A lone digit is padded with a leading 0: "A5 F" gives A5 0F, and "ABC" gives AB,
            // then C alone as 0C.
            const QChar lone[] = {u'0', text[i]};
            bytes.append(static_cast<char>(HexToByte(QStringView(lone, 2))));
        }
        // Also skips the lone digit's follower, whatever it is: "F-1" gives 0F 01.
        i += 2;
    }
    return bytes;
}
