#include "platform/services/HandlerGuard.h"

#include "platform/services/Dialogs.h"

#include <exception>
#include <stdexcept>

namespace platform {

// throw; rethrows the exception being handled, so this must run inside a catch block; non-standard
// exceptions get a generic message.
void ShowUnhandled()
{
    try {
        throw;
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(std::runtime_error("Unknown exception"));
    }
}

} // namespace platform
