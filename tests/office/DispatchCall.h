#pragma once

#include "automation/Dispatch.h"

#include <QString>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// One automation reference, released when it goes.
class DispatchReference
{
public:
    DispatchReference() = default;
    explicit DispatchReference(zask::automation::IDispatch *object) : m_object(object) {}
    DispatchReference(DispatchReference &&other) noexcept : m_object(other.m_object)
    {
        other.m_object = nullptr;
    }
    DispatchReference &operator=(DispatchReference &&other) noexcept;
    ~DispatchReference() { reset(); }

    zask::automation::IDispatch *get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    void reset();

private:
    zask::automation::IDispatch *m_object = nullptr;
};

// A value handed to a member, as the export hands them.
using DispatchValue = std::variant<bool, std::int32_t, std::u16string>;

// What one late-bound call gave: its status, the server's description when
// it raised an exception, and the object it returned.
struct DispatchOutcome
{
    zask::automation::HRESULT status = 0;
    QString description;
    DispatchReference object;
};

// Resolves the name, then invokes it with the arguments in their natural
// order, as the export does.
DispatchOutcome callMember(zask::automation::IDispatch *object, const std::u16string &name,
                           zask::automation::WORD flags,
                           const std::vector<DispatchValue> &arguments = {});
// object.name := value.
DispatchOutcome putMember(zask::automation::IDispatch *object, const std::u16string &name,
                          const DispatchValue &value);
// Only the name lookup: its status.
zask::automation::HRESULT lookUpMember(zask::automation::IDispatch *object,
                                       const std::u16string &name);
