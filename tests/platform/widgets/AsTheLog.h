#pragma once

#include <QAbstractScrollArea>

// Shows an editor as the window shows its hex log: font size, size and scroll
// bars, so that the log and a plain editor set up alike lay text out alike.
inline void ShowAsTheLog(QAbstractScrollArea& edit)
{
    QFont font = edit.font();
    font.setPixelSize(16);
    edit.setFont(font);
    edit.resize(633, 177);
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.show();
}
