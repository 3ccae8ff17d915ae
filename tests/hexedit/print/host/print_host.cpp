// The host program of the print tests (print_host_env.h): it prints as a program that links the
// control does, in the way its first argument names, and ends as the test told it. What it finds
// wrong on the way it writes to its error output, and it then ends with 1.
#include "hex_test_env.h"
#include "print_host_env.h"

#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {
// The application keeps the count and the arguments for its life, which may be the process's.
int gArgc = 1;
char gName[] = "print-host";
char* gArgv[] = {gName, nullptr};

bool gFailed = false;

void Check(bool holds, const std::string& what) {
    if (holds) return;
    std::fprintf(stderr, "%s\n", what.c_str());
    gFailed = true;
}

int ExitCode() {
    return gFailed ? 1 : 0;
}

// Sets the printer to print to the destination: an output file, or "queue:" and a queue's name.
void PrintTo(TPrinter& printer, const QString& destination) {
    if (!destination.startsWith("queue:")) {
        PrintToFile(printer, destination);
        return;
    }
    printer.Device().setOutputFileName({});
    printer.Device().setOutputFormat(QPrinter::NativeFormat);
    printer.SetPrinterName(destination.mid(6).toStdString());
    printer.Device().setResolution(300);
    printer.Device().setPageSize(QPageSize(QPageSize::A4));
}

// Prints a page and ends as told with the document still open: arguments destination, THostEnd,
// THostPrinter.
int ExitWithADocumentOpen(const QStringList& arguments) {
    const QString destination = arguments.value(0);
    const auto end = static_cast<THostEnd>(arguments.value(1).toInt());
    const auto kind = static_cast<THostPrinter>(arguments.value(2).toInt());
    // What the host never deletes stays reachable, as from a program's main, for the leak check.
    static QApplication* app = nullptr;
    static TOrixHexEditorEx* editor = nullptr;
    static TPrinter* own = nullptr;
    app = new QApplication(gArgc, gArgv);
    editor = new TOrixHexEditorEx;
    LoadBytes(*editor, Pattern(4000));
    if (kind != THostPrinter::Programs) own = new TPrinter;
    TPrinter& printer = own ? *own : Printer();
    PrintTo(printer, destination);
    // The control prints on the program's printer; the host's own one gets a page of text.
    printer.BeginDoc();
    if (own) {
        printer.Canvas().TextAt(100, 100, "never printed");
    } else {
        const int pages = editor->PrintNumPages();
        Check(pages >= 1, "no page to print");
        editor->Print(1);
        // The host's page loop runs one page too far and stops at the error.
        Check(ErrorOf([&] { editor->Print(pages + 1); }) == "Invalid page index",
              "a page past the last was printed");
    }
    Check(printer.Printing(), "the document does not run");
    switch (end) {
    case THostEnd::ApplicationDestroyed:
        delete editor;
        delete app;
        if (kind == THostPrinter::OwnDeletedLast) delete own;
        break;
    case THostEnd::ExitFromAHandler:
        QTimer::singleShot(0, [] { std::exit(ExitCode()); });
        app->exec();
        Check(false, "the application's loop ended");
        break;
    case THostEnd::ApplicationNeverDeleted:
        break;
    }
    return ExitCode();
}

// Its first thread begins no document; another thread begins one on a printer object it never
// deletes and then one on a static printer object it makes: argument the folder to print into.
// The host ends as its main returns.
int PrintOnlyInAnotherThread(const QStringList& arguments) {
    const QString folder = arguments.value(0);
    QApplication app(gArgc, gArgv);
    std::thread([&] {
        BeginOnALeakedPrinter(folder + "/first.pdf");
        static TStaticHost host;
        PrintToFile(host.Printer, folder + "/static.pdf");
        host.Printer.BeginDoc();
        host.Printer.Canvas().TextAt(100, 100, "never printed");
    }).join();
    return ExitCode();
}

// A thread begins a document and ends; the first thread then does what it is told with that
// printer object, and the host returns from main, which destroys its application: arguments
// destination, TThreadKind, TAfterThread.
int AfterAThreadEnded(const QStringList& arguments) {
    const QString destination = arguments.value(0);
    const auto kind = static_cast<TThreadKind>(arguments.value(1).toInt());
    const auto after = static_cast<TAfterThread>(arguments.value(2).toInt());
    QApplication app(gArgc, gArgv);
    // Never deleted unless told: the application's end meets its document.
    static TPrinter* printer = nullptr;
    printer = new TPrinter;
    PrintTo(*printer, destination);
    const std::string failures = UseAfterItsThreadEnded(printer, kind, after);
    Check(failures.empty(), failures);
    return ExitCode();
}

// Threads each begin as many documents as told on printer objects of their own and stay with
// them open; the first thread then ends the process: arguments the folder to print into, the
// number of threads and the count of documents for each.
int ExitWhileThreadsPrint(const QStringList& arguments) {
    const QString folder = arguments.value(0);
    const int threads = arguments.value(1).toInt();
    const int count = arguments.value(2).toInt();
    // Never deleted: the process ends with it.
    [[maybe_unused]] static QApplication* app = new QApplication(gArgc, gArgv);
    std::mutex lock;
    std::condition_variable changed;
    int begun = 0;
    for (int t = 0; t < threads; ++t) {
        std::thread([&, t] {
            for (int k = 0; k < count; ++k)
                BeginOnALeakedPrinter(QString("%1/t%2-%3.pdf").arg(folder).arg(t).arg(k));
            std::unique_lock<std::mutex> held(lock);
            ++begun;
            changed.notify_all();
            // Stays until the process ends.
            changed.wait(held, [] { return false; });
        }).detach();
    }
    std::unique_lock<std::mutex> held(lock);
    changed.wait(held, [&] { return begun == threads; });
    held.unlock();
    std::exit(ExitCode());
}

// A worker thread draws a document of many pages while the first thread, at a moment spread
// over the drawing, asks about it and calls EndDoc or Abort on it; that call is refused. For
// Abort the first thread then cancels as a host does, by telling the worker, which aborts at
// its next page. Arguments: the folder to print into (one file a round), 1 for EndDoc or 0 for
// Abort, and the number of rounds.
int EndFromAnotherThreadWhileDrawing(const QStringList& arguments) {
    const QString folder = arguments.value(0);
    const bool endDoc = arguments.value(1).toInt() == 1;
    const int rounds = arguments.value(2).toInt();
    QApplication app(gArgc, gArgv);
    const std::string notPrinting = "Printer is not currently printing";
    for (int round = 0; round < rounds; ++round) {
        const std::string name = "round " + std::to_string(round) + ": ";
        TPrinter printer;
        PrintToFile(printer, QString("%1/out-%2.pdf").arg(folder).arg(round));
        std::atomic<bool> begun{false}, cancel{false};
        std::string drawing;
        std::thread worker([&] {
            drawing = ErrorOf([&] {
                printer.BeginDoc();
                begun = true;
                for (int page = 1; page <= kDrawnPages; ++page) {
                    if (page > 1) printer.NewPage();
                    for (int line = 0; line < 40; ++line)
                        printer.Canvas().TextAt(100, 100 + 60 * line,
                                                QString("page %1 line %2").arg(page).arg(line));
                    if (cancel) {
                        printer.Abort();
                        return;
                    }
                }
                printer.EndDoc();
            });
        });
        while (!begun && drawing.empty()) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(round * 2000 / rounds));
        // Asking is free to any thread.
        Check(printer.PageWidth() > 0 && printer.PixelsPerInchX() == 300,
              name + "the page measures");
        Check(!printer.Aborted() || !printer.Printing(), name + "aborted while printing");
        const std::string call = ErrorOf([&] { endDoc ? printer.EndDoc() : printer.Abort(); });
        const std::string draw = ErrorOf([&] { printer.Canvas(); });
        // Refused for the rule while the worker draws, or as no document once it ended.
        for (const std::string& error : {call, draw})
            Check(error == kOtherThreadsRefused || error == notPrinting,
                  name + "another thread's call gave \"" + error + "\"");
        cancel = !endDoc;
        worker.join();
        Check(drawing.empty(), name + "the drawing thread met \"" + drawing + "\"");
        Check(!printer.Printing(), name + "the document still runs");
    }
    return ExitCode();
}
} // namespace

int main(int argc, char** argv) {
    const std::map<std::string, std::function<int(const QStringList&)>> runs = {
        {"exit-with-a-document-open", ExitWithADocumentOpen},
        {"print-only-in-another-thread", PrintOnlyInAnotherThread},
        {"use-after-its-thread-ended", AfterAThreadEnded},
        {"exit-while-threads-print", ExitWhileThreadsPrint},
        {"end-from-another-thread-while-drawing", EndFromAnotherThreadWhileDrawing},
    };
    const auto run = argc > 1 ? runs.find(argv[1]) : runs.end();
    if (run == runs.end()) {
        std::fprintf(stderr,
                     "usage: %s {exit-with-a-document-open | print-only-in-another-thread"
                     " | use-after-its-thread-ended | exit-while-threads-print"
                     " | end-from-another-thread-while-drawing} ...\n",
                     argv[0]);
        return 2;
    }
    QStringList arguments;
    for (int k = 2; k < argc; ++k) arguments << QString::fromLocal8Bit(argv[k]);
    return run->second(arguments);
}
