#pragma once

namespace zask::test {

// Key presses and mouse clicks through the X server's XTest extension, on an
// X connection of its own, as a real keyboard and mouse would give them.
class XTestInput
{
public:
    // The display named by DISPLAY; throws std::runtime_error without one or
    // without the extension.
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput &) = delete;
    XTestInput &operator=(const XTestInput &) = delete;

    // `keysym` as in X11/keysym.h; pressed and released.
    void tapKey(unsigned long keysym);
    void movePointerTo(int x, int y);
    // Pressed and released where the pointer is.
    void clickButton(unsigned int button);

private:
    void *m_display = nullptr; // Display *, kept out of this header with its macros
};

} // namespace zask::test
