#pragma once

#include "chart/TChart.h"
#include "core/ChartScaling.h"
#include "monitor/Captions.h"
#include "monitor/ParseReceivedData.h"
#include "monitor/TForm1.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/SensorFrames.h"
#include "tests/support/WindowFixture.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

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

// A fresh main window, shown, with the decoder searching and the counts and
// chart scaling as at program start.
class DecoderWindow : public ::testing::Test {
protected:
    void SetUp() override { Restart(); }

    // Also between the cases of a table.
    void Restart()
    {
        ClearDialogs();
        ASSERT_NO_FATAL_FAILURE(ShowNewWindow(form));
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
        if ((form->Button5->text() == HexLogOnCaption) != on)
            Click(form->Button5);
    }

    void SetWaveform(bool on)
    {
        if ((form->BitBtn2->text() == WaveformOnCaption) != on)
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
