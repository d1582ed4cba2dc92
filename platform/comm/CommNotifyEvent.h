#pragma once

#include "platform/comm/SystemApi.h"

#include <QEvent>

#include <cstdint>

namespace platform {

// WM_COMMNOTIFY as a posted Qt event; the receiving window hands it to its
// message handler.
class CommNotifyEvent final : public QEvent {
public:
    CommNotifyEvent(std::uintptr_t wParam, std::intptr_t lParam)
        : QEvent(type()), wParam(wParam), lParam(lParam)
    {
    }

    static QEvent::Type type()
    {
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }

    const std::uintptr_t wParam;
    const std::intptr_t lParam;
};

} // namespace platform
