#pragma once

#include "CalcDispatchObject.h"

namespace zask {

class CalcApplicationObject;

// The application's workbooks collection: `Add` opens a new Calc document.
class CalcWorkbooksObject final : public CalcDispatchObject
{
public:
    // Holds a reference to the application for its own life.
    explicit CalcWorkbooksObject(CalcApplicationObject &application);
    ~CalcWorkbooksObject() override;

private:
    void invokeMember(std::size_t member, const DispatchArguments &arguments,
                      automation::VARIANT *result) override;

    CalcApplicationObject &m_application;
};

} // namespace zask
