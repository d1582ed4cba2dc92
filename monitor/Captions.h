#pragma once

#include <QString>

// The four toggles keep their state only in their button's caption, which
// names what the next click does.

// Button5: the hex log.
inline const QString HexLogOffCaption = QStringLiteral("显示数据");
inline const QString HexLogOnCaption = QStringLiteral("不显示");
// BitBtn2: the chart.
inline const QString WaveformOffCaption = QStringLiteral("显示波形");
inline const QString WaveformOnCaption = QStringLiteral("关闭显示");
// Button4: periodic sending.
inline const QString AutoSendOffCaption = QStringLiteral("自动发送");
inline const QString AutoSendOnCaption = QStringLiteral("停止发送");
// BitBtn1: the port.
inline const QString PortClosedCaption = QStringLiteral("打开串口");
inline const QString PortOpenCaption = QStringLiteral("关闭串口");
