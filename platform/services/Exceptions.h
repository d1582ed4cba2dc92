#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Base of the errors a handler may leave unhandled; the message is UTF-8.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

} // namespace platform
