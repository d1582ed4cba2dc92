#pragma once

#include <array>
#include <string_view>

// A sensor command as the command box lists it, and the note the status bar
// shows when it is chosen. Texts are UTF-8.
struct CommandPreset {
    std::string_view Text;
    std::string_view Note;
};

// The command box's items, in list order. Each text carries its own check
// byte: the low 8 bits of the sum of the bytes before it.
inline constexpr std::array<CommandPreset, 14> CommandPresets{{
    {"A5 45 EA", "注释：自动输出数据"},
    {"A5 15 BA", "注释：查询输出数据"},
    {"A5 25 CA", "注释：保存当前测量模式和输出设置"},
    {"A5 51 F6", "注释：设置成短距离测量模式 "},
    {"A5 52 F7", "注释：设置成中距离测量模式 "},
    {"A5 53 F8", "注释：设置长距离测量模式"},
    {"A5 61 06", "注释：设置测量时间为110ms"},
    {"A5 62 07", "注释：设置测量时间为200ms"},
    {"A5 63 08", "注释：设置测量时间为300ms"},
    {"A5 64 09", "注释：设置测量时间为55ms"},
    {"A5 AE 53", "注释：设置波特率为9600"},
    {"A5 AF 54", "注释：设置波特率为115200"},
    {"A5 A5 32 7C", "注释：设置警戒阀值为1m"},
    {"A5 A5 F0 3A", "注释：设置警戒阀值为4.8m，即退出阀值检测模式，进入pwm模式"},
}};
