#include "monitor/TForm1.h"

#include "monitor/ShopPage.h"
#include "platform/services/ShellOpen.h"

#include <QPainter>

namespace {

const char ActivationHelpText[] =
    "注释：点击[显示按钮]将在数据显示框显示上传上来的十六进制数据；点击[显示波形]按钮将显示缩小10倍的距离数据波形；"
    "点击[清除]按钮将清空数据显示框和波形显示";
// Differs from the activation text in one separator: ";" before "点击[清除]".
const char ButtonHelpText[] =
    "注释：点击[显示按钮]将在数据显示框显示上传上来的十六进制数据；点击[显示波形]按钮将显示缩小10倍的距离数据波形;"
    "点击[清除]按钮将清空数据显示框和波形显示";

} // namespace

// The preset's note in blue 12-point text from the panel's top-left corner,
// cut off at the panel's edges.
void TForm1::StatusBar1DrawPanel(TStatusBar* StatusBar, TStatusPanel& Panel, const QRect& Rect)
{
    QPainter& canvas = StatusBar->Canvas();
    canvas.setPen(QColor(Qt::blue));
    QFont font = canvas.font();
    font.setPointSize(12);
    canvas.setFont(font);
    canvas.fillRect(Rect, canvas.brush());
    canvas.setClipRect(Rect);
    canvas.setBackgroundMode(Qt::OpaqueMode);
    canvas.setBackground(canvas.brush());
    canvas.drawText(Rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Panel.Text);
}

void TForm1::FormActivate(QObject*)
{
    StatusBar1->SetSimpleText(QString::fromUtf8(ActivationHelpText));
}

void TForm1::BitBtn4Click(QObject*)
{
    StatusBar1->SetSimpleText(QString::fromUtf8(ButtonHelpText));
}

// Whether the browser came up is not looked at.
void TForm1::BitBtn3Click(QObject*)
{
    platform::ShellOpen(QString::fromUtf8(ShopPageAddress));
}
