#pragma once

#include <stdexcept>

// A bound write that would put an axis' minimum above its maximum.
class AxisException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
