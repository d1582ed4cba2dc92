// Labels draw their captions from glyph runs kept between paints, set without
// shaping for digits, and a large font's glyphs from images of them: every
// caption in turn must show the pixels that Qt's own text drawing gives.

#include "platform/services/Fonts.h"
#include "platform/widgets/CaptionWidth.h"
#include "platform/widgets/CaptionPainter.h"
#include "platform/widgets/TLabel.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QColor kGreen(0, 128, 0);
const QColor kYellow(255, 255, 0);

QFont Font(const QString& face, int pixels, bool bold)
{
    platform::InstallFontSubstitutes();
    QFont font(face);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// What Qt draws for the text, as QLabel draws a left- and top-aligned caption.
QImage QtDrawn(const QString& text, const QFont& font, QSize size, const QColor& colour = kYellow)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kGreen);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignTop, text);
    return image;
}

// Outline coordinates a large glyph's image is filled at differ from the
// text's by whole pixels, which can round an edge pixel a few levels apart; a
// wrong, misplaced or stale glyph differs by far more. Glyphs from Qt's glyph
// cache come out exactly.
constexpr int kRounding = 8;
constexpr int kLargestCachedGlyph = 64;

// The largest difference of a colour channel over all pixels; images of
// different sizes differ by 255.
int Difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

struct Sequence {
    const char* name;
    QString face;
    int pixels;
    bool bold;
    QStringList captions;
};

void PrintTo(const Sequence& sequence, std::ostream* out)
{
    *out << sequence.name;
}

class Caption : public ::testing::TestWithParam<Sequence> {};

// The same glyphs serve caption after caption: a distance that changes,
// grows and shrinks, and repeats; counts, and texts that are not digits.
TEST_P(Caption, GivesQtsPixelsForEachCaptionInTurn)
{
    const Sequence& sequence = GetParam();
    const QFont font = Font(sequence.face, sequence.pixels, sequence.bold);
    CaptionPainter text;
    for (const QString& caption : sequence.captions) {
        const QSize size(QFontMetrics(font).horizontalAdvance(caption) + 8, QFontMetrics(font).height() + 4);
        QImage drawn(size, QImage::Format_RGB32);
        drawn.fill(kGreen);
        QPainter painter(&drawn);
        ASSERT_TRUE(text.Draw(painter, {0, 0}, caption, font, kYellow)) << caption.toStdString();
        painter.end();
        EXPECT_LE(Difference(drawn, QtDrawn(caption, font, size)),
                  sequence.pixels > kLargestCachedGlyph ? kRounding : 0)
            << caption.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, Caption,
    ::testing::Values(Sequence{"Distance", u"宋体"_s, 96, true, {u"1234"_s, u"1235"_s, u"0"_s, u"65535"_s, u"1234"_s}},
                      Sequence{"Regular", u"宋体"_s, 80, false, {u"9"_s, u"4096"_s, u"9"_s, u"距离"_s, u"9"_s}},
                      Sequence{"Sans", u"MS Sans Serif"_s, 120, true, {u"2500"_s, u"1 8"_s, u"18"_s}},
                      Sequence{"Reading", u"宋体"_s, 19, true, {u"1"_s, u"3"_s, u"15"_s, u"中距离模式"_s, u"55ms"_s, u"3"_s}},
                      Sequence{"Count", u"MS Sans Serif"_s, 16, true, {u"0"_s, u"8"_s, u"1440"_s, u"-5"_s, u"172800"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

// Glyphs are kept in the colour they were first drawn in: a caption in
// another colour, and back, must show that colour, not the kept one.
TEST(CaptionPainter, DrawsEachCaptionInItsOwnColour)
{
    for (const int pixels : {96, 19}) {
        const QFont font = Font(u"宋体"_s, pixels, true);
        CaptionPainter text;
        for (const QColor& colour : {kYellow, QColor(255, 0, 0), kYellow}) {
            const QString caption = u"1234"_s;
            const QSize size(QFontMetrics(font).horizontalAdvance(caption) + 8, QFontMetrics(font).height() + 4);
            QImage drawn(size, QImage::Format_RGB32);
            drawn.fill(kGreen);
            QPainter painter(&drawn);
            ASSERT_TRUE(text.Draw(painter, {0, 0}, caption, font, colour));
            painter.end();
            EXPECT_LE(Difference(drawn, QtDrawn(caption, font, size, colour)),
                      pixels > kLargestCachedGlyph ? kRounding : 0)
                << pixels << " " << colour.name().toStdString();
        }
    }
}

// What is no plain line, and large glyphs on a painter whose device pixels
// are not the images' own, are left to QLabel.
TEST(CaptionPainter, DeclinesWhatItWouldNotDrawAsQtDoes)
{
    const struct {
        const char* name;
        int pixels;
        QString text;
        QTransform transform;
    } cases[] = {
        {"empty", 96, u""_s, {}},
        {"mnemonic", 96, u"1&2"_s, {}},
        {"two lines", 96, u"1\n2"_s, {}},
        {"scaled", 96, u"1234"_s, QTransform::fromScale(2, 2)},
        {"part of a pixel", 96, u"1234"_s, QTransform::fromTranslate(0.5, 0)},
    };
    for (const auto& c : cases) {
        QImage image(400, 300, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setTransform(c.transform);
        CaptionPainter text;
        EXPECT_FALSE(text.Draw(painter, {0, 0}, c.text, Font(u"宋体"_s, c.pixels, true), kYellow)) << c.name;
    }
}

// Captions of digits are measured without shaping them; every caption must
// still get the width Qt's shaping gives, in fonts with and without one
// advance for all digits.
TEST(CaptionWidth, IsTheWidthQtGives)
{
    const QStringList captions = {u"0"_s,         u"7"_s,     u"1234"_s, u"65535"_s, u"2147483647"_s,
                                  u"-2147483648"_s, u""_s,      u" "_s,    u"55ms"_s,  u"一般模式"_s,
                                  u"1 1"_s,       u"١٢٣"_s, u"0000000000000000000000000"_s};
    const struct {
        QString face;
        int pixels;
        bool bold;
    } fonts[] = {{u"宋体"_s, 96, true}, {u"宋体"_s, 19, true}, {u"MS Sans Serif"_s, 16, true},
                 {u"MS Sans Serif"_s, 11, false}, {u"DejaVu Serif"_s, 23, false}, {u"Nimbus Roman"_s, 17, true},
                 {u"Z003"_s, 21, false}, {u"URW Gothic"_s, 15, false}};
    for (const auto& f : fonts) {
        const QFont font = Font(f.face, f.pixels, f.bold);
        const CaptionWidth width(font);
        for (const QString& caption : captions)
            EXPECT_EQ(width(caption), QFontMetrics(font).horizontalAdvance(caption))
                << f.face.toStdString() << " " << f.pixels << " \"" << caption.toStdString() << '"';
    }
}

// The label shows each caption it is given as QLabel would, in the large
// font and a small one, and sizes itself to it.
TEST(TLabel, ShowsEachCaptionAsQLabelWould)
{
    for (const int pixels : {96, 19}) {
        QWidget panel;
        QPalette green = panel.palette();
        green.setColor(QPalette::Window, kGreen);
        green.setColor(QPalette::WindowText, kYellow);
        panel.setPalette(green);
        panel.setFont(Font(u"宋体"_s, pixels, true));
        TLabel label(&panel);
        QLabel reference(&panel);
        reference.setAutoFillBackground(true);
        reference.setTextFormat(Qt::PlainText);
        reference.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        for (const QString& caption : {u"1234"_s, u"987"_s, u"1234"_s, u""_s, u"65535"_s}) {
            label.setText(caption);
            reference.setText(caption);
            reference.setFixedSize(label.size());
            EXPECT_EQ(label.size(),
                      QSize(QFontMetrics(label.font()).horizontalAdvance(caption.isEmpty() ? u" "_s : caption),
                            QFontMetrics(label.font()).height()));
            EXPECT_LE(Difference(label.grab().toImage(), reference.grab().toImage()), kRounding)
                << pixels << " " << caption.toStdString();
        }
    }
}

// A caption of as many digits as the last is repainted only where its
// digits differ: after each caption the screen must show what a label given
// that caption at once shows, in the distance's font, a reading's and a
// count's.
TEST(TLabel, ShowsOnScreenEachCaptionInTurn)
{
    const struct {
        QString face;
        int pixels;
    } fonts[] = {{u"宋体"_s, 96}, {u"宋体"_s, 19}, {u"MS Sans Serif"_s, 16}};
    for (const auto& [face, pixels] : fonts) {
        QWidget panel;
        QPalette green = panel.palette();
        green.setColor(QPalette::Window, kGreen);
        green.setColor(QPalette::WindowText, kYellow);
        panel.setPalette(green);
        panel.setAutoFillBackground(true);
        panel.setFont(Font(face, pixels, true));
        panel.resize(500, 150);
        TLabel label(&panel);
        label.move(10, 10);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        for (const QString& caption : {u"1234"_s, u"1235"_s, u"1295"_s, u"9295"_s, u"1111"_s, u"1118"_s, u"8888"_s,
                                       u"0000"_s, u"12345"_s, u"12346"_s, u"99"_s, u"7"_s, u"1"_s}) {
            label.setText(caption);
            for (int pass = 0; pass < 3; ++pass)
                QApplication::processEvents();
            const QImage shown =
                panel.screen()->grabWindow(panel.winId(), label.x(), label.y(), label.width(), label.height()).toImage();
            TLabel fresh(&panel);
            fresh.setText(caption);
            EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), fresh.grab().toImage().convertToFormat(QImage::Format_RGB32))
                << face.toStdString() << " " << pixels << " " << caption.toStdString();
        }
    }
}

} // namespace
