// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "OfficeConnection.h"

#include "BrokenPipeSignal.h"
#include "LocalUnoContext.h"
#include "OfficeError.h"
#include "OfficeProcess.h"
#include "UnoText.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace zask {

namespace {

using css::uno::Reference;

// The office's own switches for a session the user works in: no document
// recovery dialog, no splash, and no start centre beside the new workbook.
// Never --headless or --invisible: the workbook is for the user to see.
std::vector<std::string> officeArguments(const std::string &pipeName)
{
    return {"--accept=pipe,name=" + pipeName + ";urp;", "--norestore", "--nologo", "--nodefault"};
}

// Only a pipe's owner may connect to it. One that belongs to someone else is
// somebody posing as the user's office, and the results are not sent to it.
void requireOwnPipe(const std::string &pipeName)
{
    const std::string path = OfficeConnection::pipePath(pipeName);
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) != 0)
        return;
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid())
        throw OfficeError("The pipe " + path +
                          " does not belong to you, so the export does not use it");
}

std::string seconds(std::chrono::milliseconds duration)
{
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    return std::to_string(whole) + (whole == 1 ? " second" : " seconds");
}

OfficeNoAnswerError noAnswer(std::chrono::milliseconds bound)
{
    return OfficeNoAnswerError("LibreOffice did not answer for " + seconds(bound) +
                               ", so the export stopped waiting for it");
}

} // namespace

OfficeConnection::OfficeConnection(std::shared_ptr<OfficeAnswerWatch> answerWatch,
                                   Reference<css::uno::XComponentContext> context,
                                   Reference<css::frame::XDesktop2> desktop)
    : m_answerWatch(std::move(answerWatch)), m_context(std::move(context)),
      m_desktop(std::move(desktop))
{
}

std::optional<OfficeConnection>
OfficeConnection::tryConnect(const std::string &pipeName, std::chrono::milliseconds answerTimeout)
{
    return connect(pipeName, answerTimeout, answerTimeout);
}

std::optional<OfficeConnection>
OfficeConnection::connect(const std::string &pipeName, std::chrono::milliseconds answerTimeout,
                          std::chrono::milliseconds firstAnswerTimeout)
{
    const Reference<css::uno::XComponentContext> local = localUnoContext();
    requireOwnPipe(pipeName);
    const BrokenPipeSignal::Block quietBridge;
    std::shared_ptr<OfficeAnswerWatch> answerWatch;
    try {
        // The bridge is made here rather than by a URL resolver, so that the
        // answer watch holds it and can drop it.
        const Reference<css::connection::XConnection> pipe =
            css::connection::Connector::create(local)->connect(unoText("pipe,name=" + pipeName));
        const Reference<css::bridge::XBridge> bridge =
            css::bridge::BridgeFactory::create(local)->createBridge({}, "urp", pipe, nullptr);
        answerWatch = std::make_shared<OfficeAnswerWatch>(
            Reference<css::lang::XComponent>(bridge, css::uno::UNO_QUERY_THROW), answerTimeout);
        const OfficeAnswerWatch::Wait firstAnswers(*answerWatch, firstAnswerTimeout);
        const Reference<css::uno::XComponentContext> remote(
            bridge->getInstance("StarOffice.ComponentContext"), css::uno::UNO_QUERY_THROW);
        // Again once connected, in case one was put there meanwhile.
        requireOwnPipe(pipeName);
        return OfficeConnection(answerWatch, remote, css::frame::Desktop::create(remote));
    } catch (const css::connection::NoConnectException &) {
        return std::nullopt;
    } catch (const css::uno::Exception &error) {
        if (answerWatch && answerWatch->gaveUp())
            throw noAnswer(firstAnswerTimeout);
        throw OfficeError("LibreOffice does not answer properly: " + userMessage(error.Message));
    }
}

OfficeConnection OfficeConnection::open(const OfficeStartOptions &options)
{
    requireOwnPipe(options.pipeName);
    std::string lastProblem;
    try {
        if (std::optional<OfficeConnection> running =
                tryConnect(options.pipeName, options.answerTimeout))
            return std::move(*running);
    } catch (const OfficeNoAnswerError &) {
        throw;
    } catch (const OfficeError &error) {
        // An office still listening while it goes down; a new one takes over.
        lastProblem = error.what();
    }

    OfficeProcess process =
        OfficeProcess::start(options.program, officeArguments(options.pipeName));
    const auto deadline = std::chrono::steady_clock::now() + options.startTimeout;
    auto pause = std::chrono::milliseconds(50);
    for (;;) {
        // The launcher hands the request to an office that already runs for
        // this user and then ends with status 0; any other status means the
        // office gave up starting.
        if (const std::optional<int> status = process.exitStatus(); status && *status != 0)
            throw OfficeError("LibreOffice ended while starting (exit status " +
                              std::to_string(*status) + ")");
        requireOwnPipe(options.pipeName);
        try {
            // A starting office may take the rest of its start time to make
            // its first answers.
            const auto startTimeLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (std::optional<OfficeConnection> started =
                    connect(options.pipeName, options.answerTimeout,
                            std::max(options.answerTimeout, startTimeLeft)))
                return std::move(*started);
        } catch (const OfficeNoAnswerError &) {
            throw;
        } catch (const OfficeError &error) {
            // While it starts, the office may close a connection it has just
            // accepted; only the deadline ends the waiting.
            lastProblem = error.what();
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(500));
    }
    std::string text =
        "LibreOffice did not answer within " + seconds(options.startTimeout) + " of being started";
    if (!lastProblem.empty())
        text += " (" + lastProblem + ")";
    else if (process.exitStatus() == 0)
        text += " (it ended with status 0 without answering: it passed the start on to a "
                "LibreOffice already running, or lost its display)";
    throw OfficeError(text);
}

std::string OfficeConnection::pipePath(const std::string &pipeName)
{
    return "/tmp/OSL_PIPE_" + std::to_string(::geteuid()) + "_" + pipeName;
}

OfficeNoAnswerError OfficeConnection::noAnswerError() const
{
    return noAnswer(m_answerWatch->bound());
}

bool OfficeConnection::isAlive() const
{
    if (stoppedAnswering())
        return false;
    try {
        // Any call that travels to the office will do; this one is cheap.
        callOffice([&] { m_desktop->getCurrentFrame(); });
        return true;
    } catch (const css::uno::Exception &) {
        return false;
    }
}

} // namespace zask
