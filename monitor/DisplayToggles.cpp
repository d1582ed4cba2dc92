#include "chart/TChart.h"
#include "core/ChartScaling.h"
#include "monitor/Captions.h"
#include "monitor/Globals.h"
#include "monitor/ParseReceivedData.h"
#include "monitor/TForm1.h"

void TForm1::Button5Click(QObject*)
{
    Button5->setText(Button5->text() != HexLogOffCaption ? HexLogOffCaption : HexLogOnCaption);
}

void TForm1::BitBtn2Click(QObject*)
{
    BitBtn2->setText(BitBtn2->text() != WaveformOffCaption ? WaveformOffCaption : WaveformOnCaption);
}

// Empties the log, the byte counts and the chart and restarts its scaling;
// the framing state, the readings and the y axis stay as they are.
void TForm1::Button3Click(QObject*)
{
    Memo1->clear();
    TxTotal = 0;
    Label9->setText(QString::number(TxTotal));
    RxTotal = 0;
    Label10->setText(QString::number(RxTotal));
    Series1->ClearPoints();
    ClearChartScaling();
    SetAxisBounds(Chart1->BottomAxis(), 0.0, 199.0);
}
