// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The machine's own cost of the hops a key press makes before the program can
// read its stop tick, with no X server and no Qt: four threads, each blocked
// until the one before it writes, like the typing client, the X server, Qt's
// event reader and the main thread. Between presses all of them sleep, as they
// do while the user waits for the target, so the processors go idle.
//
// The chain runs with every thread on one processor, with every hop crossing
// to the other processor, and where the scheduler puts it. What the crossing
// adds over the single processor is the price of waking an idle processor on
// this machine, paid by any program whose input passes between processes.

#include "bench/common/MonotonicClock.h"
#include "bench/common/ResultTable.h"
#include "bench/common/SampleSet.h"

#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace zask::bench;

namespace {

constexpr int Hops = 3;
constexpr std::int64_t IdleBetweenPressesNs = 150'000'000;

// Every thread of a run starts from the processors the program was given, so
// that an unpinned run is free to use them all.
cpu_set_t givenProcessors()
{
    static const cpu_set_t given = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        ::sched_getaffinity(0, sizeof set, &set);
        return set;
    }();
    return given;
}

void pinCallingThread(std::optional<int> cpu)
{
    cpu_set_t set = givenProcessors();
    if (cpu) {
        CPU_ZERO(&set);
        CPU_SET(*cpu, &set);
    }
    if (::pthread_setaffinity_np(::pthread_self(), sizeof set, &set) != 0)
        throw std::runtime_error("cannot set the processors of a thread");
}

bool writeToken(int fd)
{
    const std::uint64_t token = 1;
    return ::write(fd, &token, sizeof token) == sizeof token;
}

bool readToken(int fd)
{
    std::uint64_t token = 0;
    return ::read(fd, &token, sizeof token) == sizeof token && token != 0;
}

// One pipe-like link per hop: a stream socket pair for the two links that
// stand for X connections, an eventfd for the reader's wake-up of the main
// thread.
struct Link
{
    int writeEnd = -1;
    int readEnd = -1;
};

Link socketLink()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("socketpair failed");
    return {ends[0], ends[1]};
}

Link eventLink()
{
    const int fd = ::eventfd(0, EFD_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("eventfd failed");
    return {fd, fd};
}

// Milliseconds from the first write to the last thread's wake-up, per press.
SampleSet runChain(const std::array<std::optional<int>, Hops + 1> &cpus, int presses)
{
    std::array<Link, Hops> links{socketLink(), socketLink(), eventLink()};
    std::vector<std::thread> relays;
    for (int hop = 1; hop < Hops; ++hop) {
        relays.emplace_back([&, hop] {
            pinCallingThread(cpus[hop]);
            while (readToken(links[hop - 1].readEnd) && writeToken(links[hop].writeEnd)) {
            }
            // Passes the end on down the chain; the last link is counted.
            if (hop < Hops - 1)
                ::shutdown(links[hop].writeEnd, SHUT_WR);
        });
    }
    std::vector<std::int64_t> wokenNs;
    std::thread last([&] {
        pinCallingThread(cpus[Hops]);
        wokenNs.reserve(presses);
        for (int press = 0; press < presses; ++press) {
            readToken(links[Hops - 1].readEnd);
            wokenNs.push_back(monotonicNs());
        }
    });

    pinCallingThread(cpus[0]);
    std::vector<std::int64_t> sentNs;
    for (int press = 0; press < presses; ++press) {
        sleepForNs(IdleBetweenPressesNs);
        sentNs.push_back(monotonicNs());
        if (!writeToken(links[0].writeEnd)) {
            // The other threads wait on the chain; ending the process ends them.
            std::fprintf(stderr, "wake-up chain: the first link could not be written\n");
            std::exit(1);
        }
    }
    ::shutdown(links[0].writeEnd, SHUT_WR);
    for (auto &relay : relays)
        relay.join();
    last.join();
    pinCallingThread(std::nullopt);
    for (const Link &link : links) {
        ::close(link.writeEnd);
        if (link.readEnd != link.writeEnd)
            ::close(link.readEnd);
    }

    SampleSet chain;
    for (int press = 0; press < presses; ++press)
        chain.add(nsToMs(wokenNs[press] - sentNs[press]));
    return chain;
}

void printRow(const std::string &measure, const SampleSet &chain, const std::string &how)
{
    ResultRow{measure, formatMs(chain.median()), formatP95AndMaxMs(chain), "", how}.print();
}

} // namespace

int main(int argc, char *argv[])
{
    const int presses = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100;
    const cpu_set_t allowed = givenProcessors();
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    }
    const std::string per = std::to_string(presses) + " presses " +
                            std::to_string(IdleBetweenPressesNs / 1'000'000) +
                            " ms apart; writer → 2 socket relays → eventfd → woken thread";
    try {
        const int a = cpus.front();
        printRow("Bare wake-up chain, 3 hops, one processor", runChain({a, a, a, a}, presses),
                 per + ", all pinned to processor " + std::to_string(a));
        if (cpus.size() > 1) {
            const int b = cpus[1];
            printRow("Bare wake-up chain, 3 hops, each hop to the other processor",
                     runChain({a, b, a, b}, presses), per + ", pinned alternately");
        }
        printRow("Bare wake-up chain, 3 hops, as scheduled",
                 runChain({std::nullopt, std::nullopt, std::nullopt, std::nullopt}, presses),
                 per + ", not pinned");
    } catch (const std::exception &error) {
        std::fprintf(stderr, "wake-up chain: %s\n", error.what());
        return 1;
    }
    return 0;
}
