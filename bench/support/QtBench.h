#pragma once
// main() of the benchmarks: those that need widgets run inside a QApplication (offscreen unless a
// platform is set), the others inside a QCoreApplication.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <functional>

namespace zr750::bench {

// `setUp` runs once the application exists, `tearDown` before it goes.
inline int runWithQt(int argc, char **argv, const std::function<void()> &setUp = {},
                     const std::function<void()> &tearDown = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (setUp) setUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (tearDown) tearDown();
    return 0;
}

// main() of the benchmarks that need only an event loop.
inline int runWithQtCore(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace zr750::bench
