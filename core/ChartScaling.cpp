/*
 * Defines the shared scaling state and its reset, which puts every ring cell back to 0.0.
 */
#include "core/ChartScaling.h"

std::int64_t SampleIndex = 0;
std::array<double, 200> YRing{};
std::int32_t YRingPos = 0;
std::uint8_t MaxHold = 0;
std::uint8_t MinHold = 0;

void ClearChartScaling()
{
    SampleIndex = 0;
    YRingPos = 0;
    MaxHold = 0;
    MinHold = 0;
    YRing.fill(0.0);
}
