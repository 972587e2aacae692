// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Dispatch.h"

#include <utility>

namespace zask::automation {

// One counted reference to an automation object, released when it goes or is
// reset. Taking over a reference that a call or `new` handed out adopts it;
// keeping a second one to an object already held goes through share(), which
// counts it.
template <typename Interface> class CountedReference
{
public:
    CountedReference() = default;
    explicit CountedReference(Interface *adopted) : m_object(adopted) {}
    CountedReference(CountedReference &&other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    CountedReference &operator=(CountedReference &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    CountedReference(const CountedReference &) = delete;
    CountedReference &operator=(const CountedReference &) = delete;
    ~CountedReference() { reset(); }

    static CountedReference share(Interface *object)
    {
        if (object)
            object->AddRef();
        return CountedReference(object);
    }

    Interface *get() const { return m_object; }
    Interface *operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    void reset()
    {
        if (Interface *object = std::exchange(m_object, nullptr))
            object->Release();
    }

private:
    Interface *m_object = nullptr;
};

using DispatchReference = CountedReference<IDispatch>;

} // namespace zask::automation
