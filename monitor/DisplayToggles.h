#pragma once

#include <QString>

// The hex-log and waveform toggles keep their state only in their button's
// caption, which names what the next click does.
inline const QString HexLogOffCaption = QStringLiteral("显示数据");
inline const QString HexLogOnCaption = QStringLiteral("不显示");
inline const QString WaveformOffCaption = QStringLiteral("显示波形");
inline const QString WaveformOnCaption = QStringLiteral("关闭显示");
