#include "core/CommandPresets.h"
#include "monitor/Captions.h"
#include "monitor/TForm1.h"
#include "platform/services/Dialogs.h"
#include "platform/services/StrToInt.h"
#include "serial/HexCommandWriter.h"

#include <QTimer>

namespace {

// Set while a tick is handled: a tick that comes meanwhile (from inside a
// message's event loop) does nothing.
bool TickRunning = false;

// False once a message has been shown and closed.
bool SendCommandBox(TForm1& form)
{
    if (!form.PortOpen) {
        platform::ShowMessage(QStringLiteral("未打开串口"));
        return false;
    }
    const QString text = form.ComboBox3->currentText();
    if (text.isEmpty()) {
        platform::ShowMessage(QStringLiteral("缓冲区为空"));
        return false;
    }
    return SendHexCommand(text);
}

} // namespace

void TForm1::ComboBox3Change(QObject*)
{
    const int index = ComboBox3->ItemIndex();
    if (index >= 0 && index < static_cast<int>(CommandPresets.size())) {
        const std::string_view note = CommandPresets[static_cast<std::size_t>(index)].Note;
        StatusBar1->SetPanelText(QString::fromUtf8(note.data(), static_cast<qsizetype>(note.size())));
    }
}

void TForm1::Button2Click(QObject*)
{
    SendCommandBox(*this);
}

void TForm1::Timer1Timer(QObject*)
{
    if (TickRunning) return;
    struct Running {
        Running() { TickRunning = true; }
        ~Running() { TickRunning = false; }
    } running;
    if (SendCommandBox(*this)) return;
    // The message is modal: were the ticks to go on, the next one would bring
    // it back at once and the operator could neither stop auto-send nor
    // leave. One message per failure, then auto-send is off.
    Timer1->stop();
    Button4->setText(AutoSendOffCaption);
}

void TForm1::Button4Click(QObject*)
{
    if (Button4->text() != AutoSendOffCaption) {
        Button4->setText(AutoSendOffCaption);
        Timer1->stop();
        return;
    }
    Button4->setText(AutoSendOnCaption);
    const std::int32_t period = platform::StrToInt(ComboBox4->currentText().toStdString());
    Timer1->setInterval(period);
    // A QTimer of period 0 would fire on every pass of the event loop, and one
    // below 0 is refused; either period leaves auto-send on without ticks.
    if (period > 0) Timer1->start();
}
