#pragma once

#include "Dispatch.h"

#include <utility>

namespace zask::automation {

// One counted reference to an automation object, released when it goes or is
// reset. Taking over a reference that a call handed out adopts it; keeping a
// second one to an object already held goes through share(), which counts it.
class DispatchReference
{
public:
    DispatchReference() = default;
    explicit DispatchReference(IDispatch *adopted) : m_object(adopted) {}
    DispatchReference(DispatchReference &&other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    DispatchReference &operator=(DispatchReference &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    DispatchReference(const DispatchReference &) = delete;
    DispatchReference &operator=(const DispatchReference &) = delete;
    ~DispatchReference() { reset(); }

    static DispatchReference share(IDispatch *object)
    {
        if (object)
            object->AddRef();
        return DispatchReference(object);
    }

    IDispatch *get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    void reset()
    {
        if (IDispatch *object = std::exchange(m_object, nullptr))
            object->Release();
    }

private:
    IDispatch *m_object = nullptr;
};

} // namespace zask::automation
