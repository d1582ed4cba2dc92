#include "monitor/ParseReceivedData.h"

#include "chart/TFastLineSeries.h"
#include "core/ChartScaling.h"
#include "core/FrameDecoder.h"
#include "monitor/Captions.h"
#include "monitor/TForm1.h"

std::int32_t RxTotal = 0;
QString PrevModeText;
QString PrevTimeText;

// Nothing resets it, so a frame cut by the end of a batch, a clear or a
// reopened port goes on with the next bytes.
FrameDecoder Framing;

namespace {

// Appends b as two upper-case hexadecimal digits and a space.
void AppendByteHex(QString& text, std::uint8_t b)
{
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    const QChar hex[] = {QChar(Digits[b >> 4]), QChar(Digits[b & 15]), QChar(u' ')};
    text.append(hex, 3);
}

void ShowModeText(int mode)
{
    switch (mode) {
    case 1: Form1->Label13->setText(QStringLiteral("短距离模式")); break;
    case 2: Form1->Label13->setText(QStringLiteral("中距离模式")); break;
    case 3: Form1->Label13->setText(QStringLiteral("长距离模式")); break;
    default: break; // mode 0 leaves the text as it is
    }
}

void ShowTimeText(int timeCode)
{
    static const QString Texts[] = {QStringLiteral("55ms"), QStringLiteral("110ms"), QStringLiteral("200ms"),
                                    QStringLiteral("300ms")};
    Form1->Label18->setText(Texts[timeCode]);
}

void ShowReading(const FrameReading& reading, bool waveformOn)
{
    Form1->Label4->setText(QString::number(reading.Distance));
    if (waveformOn) {
        const float y = static_cast<float>(reading.Distance) / 10.0f;
        Form1->Series1->AddPoint(static_cast<double>(SampleIndex), static_cast<double>(y), QString(), clTeeColor);
        ++SampleIndex;
    }
    Form1->Label12->setText(QString::number(reading.Mode()));
    Form1->Label15->setText(QString::number(reading.TimeCode()));
    Form1->Label16->setText(QString::number(reading.State()));
    if (Form1->Label12->text() != PrevModeText) {
        PrevModeText = Form1->Label12->text();
        ShowModeText(PrevModeText.toInt());
    }
    if (Form1->Label15->text() != PrevTimeText) {
        PrevTimeText = Form1->Label15->text();
        ShowTimeText(PrevTimeText.toInt());
    }
}

} // namespace

void ParseReceivedData(const std::uint8_t* batch, std::int32_t count)
{
    // Counted before any byte is decoded; wraps like the 32-bit counter it is.
    RxTotal = static_cast<std::int32_t>(static_cast<std::uint32_t>(RxTotal) + static_cast<std::uint32_t>(count));
    Form1->Label10->setText(QString::number(RxTotal));

    // The toggles' handlers run on this thread, so neither caption can change
    // within the batch.
    const bool logOn = Form1->Button5->text() == HexLogOnCaption;
    const bool waveformOn = Form1->BitBtn2->text() == WaveformOnCaption;
    QString batchHex;
    if (logOn && count > 0)
        batchHex.reserve(qsizetype(count) * 3 + 2 * (count / 5 + 1));
    for (std::int32_t i = 0; i < count; ++i) {
        if (logOn)
            AppendByteHex(batchHex, batch[i]);
        if (Framing.Step(batch[i])) {
            ShowReading(Framing.Reading(), waveformOn);
            if (logOn)
                batchHex += QLatin1String("\r\n");
        }
    }
    if (logOn) {
        Form1->Memo1->ReplaceSel(batchHex);
        Form1->Memo1->ScrollToBottom();
    }
}
