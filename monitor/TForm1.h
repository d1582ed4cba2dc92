#pragma once

#include "ui_TForm1.h"

#include <QWidget>

#include <cstdint>

class QTimer;
class TFastLineSeries;

// The main window: the controls of the form description (as public fields,
// through Ui::TFORM1), the event handlers and the flag PortOpen.
class TForm1 : public QWidget, public Ui::TFORM1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TFastLineSeries* Series1 = nullptr;
    QTimer* Timer1 = nullptr;
    bool PortOpen = false;

    // The handlers, by the file that defines them.
    // serial/PortDiscovery.cpp: port list and start selections
    void FormCreate(QObject* Sender);
    // serial/PortOpenClose.cpp: the port button and closing the port
    void BitBtn1Click(QObject* Sender);
    void Button1Click(QObject* Sender);
    // serial/CommWatch.cpp: the reader, on the watcher's notification
    void WMCommNotify(int Msg, std::uintptr_t WParam, std::intptr_t LParam);
    // monitor/SendHandlers.cpp: the command box and sending
    void ComboBox3Change(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Timer1Timer(QObject* Sender);
    void Button4Click(QObject* Sender);
    // monitor/DisplayToggles.cpp: the hex-log and chart toggles, the clear button
    void Button5Click(QObject* Sender);
    void BitBtn2Click(QObject* Sender);
    void Button3Click(QObject* Sender);
    // monitor/Series1AfterAdd.cpp: the chart's scaling after each point
    void Series1AfterAdd(TFastLineSeries* Sender, std::int32_t ValueIndex);
    // monitor/StatusBarHandlers.cpp: the status bar, help and shop buttons
    void StatusBar1DrawPanel(TStatusBar* StatusBar, TStatusPanel& Panel, const QRect& Rect);
    void FormActivate(QObject* Sender);
    void BitBtn4Click(QObject* Sender);
    void BitBtn3Click(QObject* Sender);

protected:
    bool event(QEvent* event) override;

private:
    void BindHandlers();
};

// The one main window, set as soon as the window object exists.
extern TForm1* Form1;
