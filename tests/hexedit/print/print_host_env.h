#pragma once
// The host programs of the print tests: hexedit_print_host (host/print_host.cpp) makes its own
// application and prints with printer objects as a program that links the control does, then
// ends as a test tells it; the tests read how it ended and what it left behind. Each run is a
// process of its own, so that what one host does at its end (or a crash there) meets nothing
// of the test program's. What the tests and the host share is here.
#include "hex_test_env.h"
#include "printer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef PYROLAN_PRINT_HOST_PROGRAM
// What a host run gave: how it ended and what it said.
struct TPrintHostRun {
    QProcess::ExitStatus Status = QProcess::CrashExit;
    int ExitCode = -1;
    QString Output;
};

// Runs the host with the arguments, the variables given added to its environment.
inline TPrintHostRun RunPrintHost(const QStringList& arguments,
                                  const QList<std::pair<QString, QString>>& variables = {}) {
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables) environment.insert(name, value);
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(PYROLAN_PRINT_HOST_PROGRAM, arguments);
    TPrintHostRun run;
    if (!host.waitForFinished(60000)) {
        host.kill();
        host.waitForFinished(5000);
        run.Output = "the host did not end within 60 s";
        return run;
    }
    run.Status = host.exitStatus();
    run.ExitCode = host.exitCode();
    run.Output = QString::fromLocal8Bit(host.readAll());
    return run;
}
#endif

// The host's application: destroyed as the host's main returns, left running while a handler
// calls std::exit, or made with new and never deleted.
enum class THostEnd { ApplicationDestroyed, ExitFromAHandler, ApplicationNeverDeleted };
// The printer the host prints with: the program's, one of its own deleted after the application,
// or one of its own never deleted.
enum class THostPrinter { Programs, OwnDeletedLast, OwnNeverDeleted };

// A thread that the host makes itself, or one that Qt runs.
enum class TThreadKind { Own, Qt };

// Runs the work in a new thread of that kind and waits for its end.
inline void RunInAThread(TThreadKind kind, const std::function<void()>& work) {
    if (kind == TThreadKind::Own) {
        std::thread(work).join();
        return;
    }
    const std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    thread->wait();
}

// What NewPage, Canvas, EndDoc and Abort say in a thread that did not begin the document.
inline const std::string kOtherThreadsRefused =
    "Only the thread that began the document draws on it, ends it or aborts it";

// The pages the host's worker draws in a document that another thread tries to end meanwhile.
constexpr int kDrawnPages = 12;

// What the host does after a thread of its own began a document and ended: nothing more, or
// EndDoc, Abort or delete on that printer object from its first thread.
enum class TAfterThread { Nothing, EndDoc, Abort, Delete };

// The host's arguments for a run that prints a page to the destination (an output file, or
// "queue:" and a queue's name) and meets an error before the end of the document.
inline QStringList ExitingHostArguments(const QString& destination,
                                        THostEnd end = THostEnd::ApplicationDestroyed,
                                        THostPrinter printer = THostPrinter::Programs) {
    return {"exit-with-a-document-open", destination, QString::number(static_cast<int>(end)),
            QString::number(static_cast<int>(printer))};
}

// The exit code of a process whose static printer object found its document still running when
// it was destroyed.
constexpr int kOpenWhenDestroyed = 3;

// A printer object that is a static, made when first used: its destructor runs as the process
// exits, and it ends the process at once, saying so, when it finds its document still running.
struct TStaticHost {
    TPrinter Printer;
    TStaticHost() = default;
    TStaticHost(const TStaticHost&) = delete;
    TStaticHost& operator=(const TStaticHost&) = delete;
    ~TStaticHost() {
        if (Printer.Printing()) ::_exit(kOpenWhenDestroyed);
    }
};

// Sets the printer object to print A4 pages at 300 dpi into the PDF file.
inline void PrintToFile(TPrinter& printer, const QString& file) {
    QPrinter& device = printer.Device();
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(file);
    device.setResolution(300);
    device.setPageSize(QPageSize(QPageSize::A4));
}

// Begins a document into the file on a printer object that is never deleted, and draws text.
inline TPrinter& BeginOnALeakedPrinter(const QString& file) {
    static auto* printers = new std::vector<std::unique_ptr<TPrinter>>;
    static std::mutex guard;
    TPrinter* printer;
    {
        const std::lock_guard<std::mutex> lock(guard);
        printers->push_back(std::make_unique<TPrinter>());
        printer = printers->back().get();
    }
    PrintToFile(*printer, file);
    printer->BeginDoc();
    printer->Canvas().TextAt(100, 100, "never printed");
    return *printer;
}

// Begins a document on the printer in a thread of that kind, which draws a page and ends; then
// does with the printer what it is told, from the calling thread. The document is abandoned with
// its thread: it no longer runs, and EndDoc and Abort are refused. What was found wrong, or
// empty.
inline std::string UseAfterItsThreadEnded(TPrinter*& printer, TThreadKind kind,
                                          TAfterThread after) {
    std::string failures;
    const auto check = [&](bool holds, const char* what) {
        if (!holds) failures += std::string(what) + "; ";
    };
    RunInAThread(kind, [&] {
        printer->BeginDoc();
        printer->Canvas().TextAt(100, 100, "never printed");
    });
    check(!printer->Printing(), "the document runs after its thread ended");
    check(printer->Aborted(), "the document is not counted as aborted");
    const std::string refused = "Printer is not currently printing";
    switch (after) {
    case TAfterThread::Nothing:
        break;
    case TAfterThread::EndDoc:
        check(ErrorOf([&] { printer->EndDoc(); }) == refused, "EndDoc was not refused");
        break;
    case TAfterThread::Abort:
        check(ErrorOf([&] { printer->Abort(); }) == refused, "Abort was not refused");
        break;
    case TAfterThread::Delete:
        delete printer;
        printer = nullptr;
        break;
    }
    return failures;
}
