#include "monitor/TForm1.h"

#include "chart/TChart.h"
#include "core/ChartScaling.h"
#include "monitor/ParseReceivedData.h"
#include "platform/services/Registry.h"

// Lists the serial ports and makes the start selections.
void TForm1::FormCreate(QObject*)
{
    PortOpen = false;

    {
        platform::TRegistry registry; // on HKEY_LOCAL_MACHINE
        registry.OpenKeyReadOnly(platform::SerialCommKey); // a missing key lists no port
        QStringList valueNames;
        registry.GetValueNames(valueNames);

        ComboBox1->Clear();
        for (const QString& name : valueNames) ComboBox1->addItem(registry.ReadString(name));

        registry.CloseKey();
    }

    // With no port listed, nothing is selected, and the entries added below
    // keep it that way.
    ComboBox1->SetItemIndex(0);
    ComboBox2->SetItemIndex(0);
    ComboBox3->SetItemIndex(0);

    ComboBox1->addItem(QString());
    for (int n = 1; n <= 100; ++n) ComboBox1->addItem(QStringLiteral("COM%1").arg(n));

    SetAxisBounds(Chart1->BottomAxis(), 0, 199);

    PrevModeText = QStringLiteral("0");
}
