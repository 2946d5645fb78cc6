#pragma once

// Timing shared by the benchmarks: the best of several runs, in thread CPU time and wall time.

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <algorithm>
#include <ctime>
#include <functional>
#include <malloc.h>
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

// One warm-up run, then the best of `repeats` runs. cpuMs is the clock of the CPU time counted: the
// program's thread, or with the books on a server of this machine also the server's process.
inline Timing Time(const std::function<void()>& run, int repeats = 5,
                   const std::function<double()>& cpuMs = ThreadCpuMs) {
    run();
    std::vector<double> cpu, wall;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double start = cpuMs();
        run();
        cpu.push_back(cpuMs() - start);
        wall.push_back(timer.nsecsElapsed() / 1e6);
    }
    return {*std::min_element(cpu.begin(), cpu.end()), *std::min_element(wall.begin(), wall.end())};
}

// "12 ms cpu / 15 ms wall"
inline QString ShowTiming(const Timing& t) {
    return QString::number(t.Cpu, 'f', 0) + QStringLiteral(" ms cpu / ") + QString::number(t.Wall, 'f', 0) +
           QStringLiteral(" ms wall");
}

// The program's own resident memory in MiB (RssAnon), after giving freed memory back: not the
// pages of mapped files, which belong to the system's file cache (the books' pages come and go
// as reads map them and the program lets go of them while it waits).
inline double ResidentMiB() {
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}
