#pragma once

#include "monitor/Globals.h"

#include <cstdint>

// Decodes one received batch into the window's readings, hex log and chart.
void ParseReceivedData(const std::uint8_t* batch, std::int32_t count);
