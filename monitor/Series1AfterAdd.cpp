/*
 * Rescales the chart's axes after each point from the newest Y and largest X.
 */
#include "monitor/TForm1.h"

#include "chart/TFastLineSeries.h"
#include "core/ChartScaling.h"

void TForm1::Series1AfterAdd(TFastLineSeries* Sender, std::int32_t)
{
    ScaleAfterAdd(Sender->YValues().LastValue(), Sender->XValues().LargestValue(), Sender->HorizAxisObject(),
                  Sender->VertAxisObject());
}
