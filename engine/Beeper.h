#pragma once

namespace zask {

// The false-start signal. It must return at once: the trial goes on.
class Beeper
{
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

} // namespace zask
