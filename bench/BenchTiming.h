#pragma once

// Timing shared by the benchmarks: the best of several runs, in thread CPU time and wall time.

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <algorithm>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <sched.h>
#include <unistd.h>
#include <vector>

struct Timing {
    double Cpu = 0;  // ms of the thread's CPU time
    double Wall = 0; // ms
};

inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A single run. cpuMs is the clock of the CPU time counted: the program's thread, or with the books
// on a server of this machine also the server's process.
inline Timing TimeOnce(const std::function<void()>& run, const std::function<double()>& cpuMs = ThreadCpuMs) {
    QElapsedTimer timer;
    timer.start();
    const double start = cpuMs();
    run();
    return {cpuMs() - start, timer.nsecsElapsed() / 1e6};
}

// One warm-up run, then the best of `repeats` runs.
inline Timing Time(const std::function<void()>& run, int repeats = 5,
                   const std::function<double()>& cpuMs = ThreadCpuMs) {
    run();
    std::vector<double> cpu, wall;
    for (int i = 0; i < repeats; ++i) {
        const Timing once = TimeOnce(run, cpuMs);
        cpu.push_back(once.Cpu);
        wall.push_back(once.Wall);
    }
    return {*std::min_element(cpu.begin(), cpu.end()), *std::min_element(wall.begin(), wall.end())};
}

// The middle value (the mean of the two middle ones of an even count); -1 without values.
inline double Median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The processors of a shared host need not run at one speed: on this kind of machine one of two
// processors runs at half the speed of the other for seconds at a time, whichever process is on it.
// A click and the run of the bound paired with it therefore run on the same processors.
inline int Processors() {
    return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

// Puts a thread (0: the calling one; a process's number: its main thread) on processor cpu, or on
// every processor with cpu -1.
inline bool PinToCpu(int pid, int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c = 0; c < Processors(); ++c)
        if (cpu < 0 || c == cpu)
            CPU_SET(c, &set);
    return sched_setaffinity(pid, sizeof set, &set) == 0;
}

// For the pair numbered pair: the calling thread (the program's, or the bound's client) on one
// processor, and the server processes serving them (with the books on a server of this machine;
// numbers of 0 are none) on the next, the pairs going round the processors so that the median sees
// each. Returns the calling thread's processor, or -1 when a thread could not be pinned (its
// figures are then where the scheduler put it).
inline int PinForPair(int pair, const std::vector<int>& serverPids = {}) {
    const int cpu = pair % Processors();
    bool pinned = PinToCpu(0, cpu);
    for (int pid : serverPids)
        if (pid > 0)
            pinned = PinToCpu(pid, (pair + 1) % Processors()) && pinned;
    return pinned ? cpu : -1;
}

// After the pairs: the calling thread and the server processes run anywhere again.
inline void UnpinPairs(const std::vector<int>& serverPids = {}) {
    PinToCpu(0, -1);
    for (int pid : serverPids)
        if (pid > 0)
            PinToCpu(pid, -1);
}

// "12 ms cpu / 15 ms wall"
inline QString ShowTiming(const Timing& t) {
    return QString::number(t.Cpu, 'f', 0) + QStringLiteral(" ms cpu / ") + QString::number(t.Wall, 'f', 0) +
           QStringLiteral(" ms wall");
}

// Resident memory of the process in KiB, after giving freed memory back: the whole (VmRSS), and
// of it the program's own memory (RssAnon) and the pages of mapped files (RssFile: the books file
// is read through a memory map, whose pages belong to the system's file cache and come and go as
// reads map them and the program lets go of them while it waits).
struct Resident {
    double Whole = 0;
    double Own = 0;
    double Mapped = 0;
};
inline Resident ResidentKiB() {
    malloc_trim(0);
    Resident r;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return r;
    auto kib = [](const QByteArray& line) {
        return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toDouble();
    };
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            r.Whole = kib(line);
        else if (line.startsWith("RssAnon:"))
            r.Own = kib(line);
        else if (line.startsWith("RssFile:"))
            r.Mapped = kib(line);
    }
    return r;
}

// The program's own resident memory in MiB.
inline double ResidentMiB() {
    return ResidentKiB().Own / 1024.0;
}
