#pragma once

#include <QString>

#include <cstdint>

// Bytes received since start or the last clear; Label10 shows it.
extern std::int32_t RxTotal;
// The mode and time-code texts that last chose Label13's and Label18's text.
extern QString PrevModeText;
extern QString PrevTimeText;

// Decodes one received batch into the window's readings, hex log and chart.
void ParseReceivedData(const std::uint8_t* batch, std::int32_t count);
