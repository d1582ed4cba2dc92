#pragma once

#include "chart/TChart.h"
#include "monitor/ChartScaling.h"
#include "monitor/ParseReceivedData.h"
#include "monitor/TForm1.h"
#include "tests/support/RecordingPresenter.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// 0x5A 0x5A, type, N, the payload and its check byte.
inline Bytes Frame(std::uint8_t type, const Bytes& payload)
{
    Bytes frame{0x5A, 0x5A, type, static_cast<std::uint8_t>(payload.size())};
    for (std::uint8_t b : payload)
        frame.push_back(b);
    unsigned sum = 0;
    for (std::uint8_t b : frame)
        sum += b;
    frame.push_back(static_cast<std::uint8_t>(sum));
    return frame;
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        for (std::uint8_t b : part)
            all.push_back(b);
    return all;
}

// The hex log's text for the bytes, without a line break.
inline QString Hex(const Bytes& bytes)
{
    QString text;
    for (std::uint8_t b : bytes)
        text += QString::asprintf("%02X ", b);
    return text;
}

// Distance 1234 mm, mode 1, time code 1, state 0.
inline const Bytes ExampleFrame{0x5A, 0x5A, 0x15, 0x03, 0x04, 0xD2, 0x05, 0xA7};

// A fresh main window, shown, with the decoder searching and the counts and
// chart scaling as at program start.
class DecoderWindow : public ::testing::Test {
protected:
    void SetUp() override { Restart(); }

    // Also between the cases of a table.
    void Restart()
    {
        presenter.shown.clear();
        presenter.whileShown = nullptr;
        form.reset(); // before the next window takes Form1
        form = std::make_unique<TForm1>();
        form->show();
        // The decoder lives for the whole run: whatever an earlier test left
        // it in, the longest frame ends within 259 bytes and zeros start none.
        Feed(Bytes(260, 0x00));
        RxTotal = 0;
        PrevTimeText.clear();
        ClearChartScaling();
    }

    static void Feed(const Bytes& bytes) { ParseReceivedData(bytes.data(), static_cast<std::int32_t>(bytes.size())); }

    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    void SetLog(bool on)
    {
        if ((form->Button5->text() == QStringLiteral("不显示")) != on)
            Click(form->Button5);
    }

    void SetWaveform(bool on)
    {
        if ((form->BitBtn2->text() == QStringLiteral("关闭显示")) != on)
            Click(form->BitBtn2);
    }

    std::vector<std::pair<double, double>> Points() const
    {
        std::vector<std::pair<double, double>> points;
        const TFastLineSeries& series = *form->Series1;
        for (std::int32_t i = 0; i < series.Count(); ++i)
            points.emplace_back(series.XValues()[i], series.YValues()[i]);
        return points;
    }

    RecordingPresenter& presenter = RecordingPresenter::instance();
    std::unique_ptr<TForm1> form;
};
