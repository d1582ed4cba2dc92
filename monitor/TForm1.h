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

    void BitBtn1Click(QObject* Sender);
    void FormCreate(QObject* Sender);
    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Button3Click(QObject* Sender);
    void Timer1Timer(QObject* Sender);
    void Button4Click(QObject* Sender);
    void Button5Click(QObject* Sender);
    void ComboBox3Change(QObject* Sender);
    void Series1AfterAdd(TFastLineSeries* Sender, std::int32_t ValueIndex);
    void BitBtn2Click(QObject* Sender);
    void BitBtn3Click(QObject* Sender);
    void FormActivate(QObject* Sender);
    void BitBtn4Click(QObject* Sender);
    void StatusBar1DrawPanel(TStatusBar* StatusBar, TStatusPanel& Panel, const QRect& Rect);
    void WMCommNotify(int Msg, std::uintptr_t WParam, std::intptr_t LParam);

protected:
    bool event(QEvent* event) override;

private:
    void BindHandlers();
};

// The one main window, set as soon as the window object exists.
extern TForm1* Form1;
