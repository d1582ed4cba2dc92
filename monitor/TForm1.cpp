#include "monitor/TForm1.h"

#include "chart/TChart.h"
#include "monitor/FormFonts.h"
#include "monitor/PaintPacer.h"
#include "platform/comm/CommNotifyEvent.h"
#include "platform/services/Fonts.h"
#include "platform/services/HandlerGuard.h"

#include <QTimer>

TForm1* Form1 = nullptr;

namespace {

// System menu, minimise and close; no maximise. The frame is fixed by the
// form's equal minimum and maximum size.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                         | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                                         | Qt::WindowCloseButtonHint;

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent, kWindowFlags)
{
    Form1 = this;
    platform::InstallFontSubstitutes();
    // The icon lives in this static library; nothing else would pull it in.
    Q_INIT_RESOURCE(rangemon);
    setupUi(this);
    ApplyFormFonts(*this);
    // Readings may come a thousand times a second; the window is painted at
    // display rate.
    new PaintPacer(this);
    // The outer frame's top-left corner, not centred or fitted to the screen.
    move(425, 157);
    Memo1->setFocus();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Series1 = &Chart1->Series();

    BindHandlers();
    platform::RunGuarded([this] { FormCreate(this); });
}

TForm1::~TForm1()
{
    Form1 = nullptr;
}

void TForm1::BindHandlers()
{
    const auto bindClick = [this](QAbstractButton* button, void (TForm1::*handler)(QObject*)) {
        connect(button, &QAbstractButton::clicked, this,
                [this, button, handler] { platform::RunGuarded([&] { (this->*handler)(button); }); });
    };
    bindClick(BitBtn1, &TForm1::BitBtn1Click);
    bindClick(Button1, &TForm1::Button1Click);
    bindClick(Button2, &TForm1::Button2Click);
    bindClick(Button3, &TForm1::Button3Click);
    bindClick(Button4, &TForm1::Button4Click);
    bindClick(Button5, &TForm1::Button5Click);
    bindClick(BitBtn2, &TForm1::BitBtn2Click);
    bindClick(BitBtn3, &TForm1::BitBtn3Click);
    bindClick(BitBtn4, &TForm1::BitBtn4Click);

    connect(Timer1, &QTimer::timeout, this, [this] { platform::RunGuarded([this] { Timer1Timer(Timer1); }); });
    connect(ComboBox3, &TComboBox::Change, this,
            [this] { platform::RunGuarded([this] { ComboBox3Change(ComboBox3); }); });

    // Runs inside AddPoint: an exception must reach the caller of AddPoint.
    Series1->OnAfterAdd = [this](TFastLineSeries* sender, std::int32_t index) { Series1AfterAdd(sender, index); };
    StatusBar1->OnDrawPanel = [this](TStatusBar* bar, TStatusPanel& panel, const QRect& rect) {
        platform::RunGuarded([&] { StatusBar1DrawPanel(bar, panel, rect); });
    };
}

bool TForm1::event(QEvent* event)
{
    if (event->type() == platform::CommNotifyEvent::type()) {
        const auto* notify = static_cast<platform::CommNotifyEvent*>(event);
        platform::RunGuarded([&] { WMCommNotify(platform::WM_COMMNOTIFY, notify->wParam, notify->lParam); });
        return true;
    }
    if (event->type() == QEvent::WindowActivate)
        platform::RunGuarded([this] { FormActivate(this); });
    return QWidget::event(event);
}
