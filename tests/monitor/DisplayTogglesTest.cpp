/*
 * Drives the main window's display buttons through the DecoderWindow fixture and feeds bytes as
 * the serial receiver would: Button5 switches the hex log, BitBtn2 the waveform, and Button3
 * clears. The tests read the controls together with the shared decoder and chart globals
 * (SampleIndex, YRing, MaxHold, RxTotal and others). This shows what each button changes and what
 * it leaves alone, such as a half-received frame that survives a clear.
 */
#include "tests/monitor/DecoderWindow.h"

#include "serial/HexCommandWriter.h"

using DisplayToggles = DecoderWindow;

TEST_F(DisplayToggles, HexLogToggleFlipsItsCaptionAndLeavesTheLogText)
{
    EXPECT_EQ(form->Button5->text(), HexLogOffCaption);
    Feed(ExampleFrame);
    EXPECT_EQ(form->Memo1->Text(), "") << "off at start";

    Click(form->Button5);
    EXPECT_EQ(form->Button5->text(), HexLogOnCaption);
    Feed(ExampleFrame);
    // With the log on, the batch's hex text is added, followed by a line break.
    EXPECT_EQ(form->Memo1->Text(), Hex(ExampleFrame) + "\n");

    Click(form->Button5);
    EXPECT_EQ(form->Button5->text(), HexLogOffCaption);
    Feed(ExampleFrame);
    EXPECT_EQ(form->Memo1->Text(), Hex(ExampleFrame) + "\n") << "kept, and grows no further";
    // The reading still updates while the log is off.
    EXPECT_EQ(form->Label4->text(), "1234");

    // Any caption but HexLogOffCaption counts as on and switches off.
    form->Button5->setText(HexLogOnCaption + u' ');
    Click(form->Button5);
    EXPECT_EQ(form->Button5->text(), HexLogOffCaption);
}

TEST_F(DisplayToggles, WaveformToggleCountsOnlyThePointsItAdds)
{
    EXPECT_EQ(form->BitBtn2->text(), WaveformOffCaption);
    Feed(ExampleFrame);
    EXPECT_EQ(form->Series1->Count(), 0) << "off at start";
    EXPECT_EQ(form->Label4->text(), "1234");

    Click(form->BitBtn2);
    EXPECT_EQ(form->BitBtn2->text(), WaveformOnCaption);
    // Both frames arrive in one batch and become points at x 0 and 1.
    Feed(Join({ExampleFrame, ExampleFrame}));
    Click(form->BitBtn2);
    EXPECT_EQ(form->BitBtn2->text(), WaveformOffCaption);
    Feed(ExampleFrame);
    EXPECT_EQ(SampleIndex, 2) << "frames while off advance nothing";
    Click(form->BitBtn2);
    Feed(ExampleFrame);
    ASSERT_EQ(Points().size(), 3u);
    EXPECT_EQ(Points().back().first, 2.0) << "the next point follows without a gap";
}

TEST_F(DisplayToggles, ClearEmptiesLogCountsAndChartButKeepsFramingReadingsAndYAxis)
{
    SetLog(true);
    SetWaveform(true);
    // 205 points with the waveform on.
    for (int i = 0; i < 205; ++i)
        Feed(ExampleFrame);
    Feed({0x5A, 0x5A, 0x15}); // the first half of a frame
    TxTotal = 17;
    form->Label9->setText("17");
    TChartAxis& x = form->Chart1->BottomAxis();
    TChartAxis& y = form->Chart1->LeftAxis();
    // The x axis has followed the newest points, off 0.
    ASSERT_EQ(x.Minimum(), 5.0);
    const double yMin = y.Minimum();
    const double yMax = y.Maximum();
    // Set to non-zero values, so the clear is what must zero them.
    YRing[7] = 3.0;
    MaxHold = 9;
    MinHold = 4;

    Click(form->Button3);
    EXPECT_EQ(form->Memo1->Text(), "");
    EXPECT_EQ(TxTotal, 0);
    EXPECT_EQ(form->Label9->text(), "0");
    EXPECT_EQ(RxTotal, 0);
    EXPECT_EQ(form->Label10->text(), "0");
    EXPECT_EQ(form->Series1->Count(), 0);
    EXPECT_EQ(SampleIndex, 0);
    EXPECT_EQ(YRingPos, 0);
    EXPECT_EQ(MaxHold, 0);
    EXPECT_EQ(MinHold, 0);
    EXPECT_EQ(YRing, decltype(YRing){});
    EXPECT_EQ(x.Minimum(), 0.0);
    EXPECT_EQ(x.Maximum(), 199.0);
    // After the clear the x axis is fixed at 0..199, not automatic.
    EXPECT_FALSE(x.Automatic());
    EXPECT_EQ(y.Minimum(), yMin);
    EXPECT_EQ(y.Maximum(), yMax);
    // The reading and mode texts stay as they were.
    EXPECT_EQ(form->Label4->text(), "1234");
    EXPECT_EQ(form->Label13->text(), "短距离模式");
    EXPECT_EQ(PrevModeText, "1");
    EXPECT_EQ(PrevTimeText, "1");
    EXPECT_EQ(form->Button5->text(), HexLogOnCaption);
    EXPECT_EQ(form->BitBtn2->text(), WaveformOnCaption);

    // The frame cut by the clear is completed by the next batch.
    Feed({0x03, 0x09, 0xC4, 0xB6, 0x4F});
    EXPECT_EQ(form->Label4->text(), "2500");
    // Only the 5 bytes received since the clear are counted.
    EXPECT_EQ(RxTotal, 5);
    EXPECT_EQ(form->Memo1->Text(), "03 09 C4 B6 4F \n");
    ASSERT_EQ(Points().size(), 1u);
    // The first point after a clear starts again at x 0.
    EXPECT_EQ(Points().front().first, 0.0);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(DisplayToggles, ClearSetsTheXAxisWhereverItWasPanned)
{
    struct Case {
        const char* name;
        double min;
        double max;
    };
    // Two of the ranges lie wholly on one side of 0..199, so both new bounds cross the old ones.
    const Case cases[] = {
        {"at start", 0.0, 199.0},
        {"wholly below 0", -500.0, -300.0},
        {"wholly above 199", 1000.0, 1200.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TChartAxis& x = form->Chart1->BottomAxis();
        SetAxisBounds(x, c.min, c.max);
        Click(form->Button3);
        EXPECT_EQ(x.Minimum(), 0.0);
        EXPECT_EQ(x.Maximum(), 199.0);
        EXPECT_TRUE(presenter.shown.empty()) << "no axis error";
    }
}
