// Abandoned print documents: Abort ends a document without output and reports nothing as
// printed, the printer object abandons a document still running when it goes, and a host
// program that ends with a document open ends cleanly and leaves no output. Such documents are
// abandoned before any static object meets them, by one exit handler however many printer
// objects the process makes. A document belongs to the process that began it: a forked child,
// however it ends, leaves its parent's document and files alone.
#include "print_host_env.h"
#include "print_test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Every std::atexit registration of the test program's own code passes here (the print tests
// link with --wrap=atexit).
extern "C" int __real_atexit(void (*handler)());
namespace {
uint64_t gExitRegistrations = 0;
} // namespace
extern "C" int __wrap_atexit(void (*handler)()) {
    ++gExitRegistrations;
    return __real_atexit(handler);
}

namespace {
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The text of each page of the PDF, one page a line.
std::string PdfPageTexts(const QString& file) {
    QStringList pages = RunTool("pdftotext", {file, "-"}).split('\f');
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    for (QString& page : pages) page = page.simplified();
    return pages.join('\n').toStdString();
}

// How a forked child ends: through std::exit, with its handlers and static objects, or through
// _exit, without them.
enum class TChildEnd { WithHandlers, Immediately };

struct TChildRun {
    bool Ended = false;
    int ExitCode = -1;
    // What the child found wrong; empty when all was as expected.
    std::string Failure;
};

// The names of the threads of this process other than the calling one, each after a blank; empty
// when there are none. Threads that are ending are waited for a little, and so are the threads of
// Qt's global pool.
std::string OtherThreads() {
    QThreadPool::globalInstance()->waitForDone();
    const QString self = QString::number(::gettid());
    std::string names;
    for (int wait = 0; wait < 100; ++wait) {
        QStringList threads = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        threads.removeAll(self);
        names.clear();
        for (const QString& thread : threads)
            names += " " + ReadAll("/proc/self/task/" + thread + "/comm").trimmed().toStdString();
        if (names.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return names;
}

// Set in a fresh process of this program that runs one test of it.
const char* const kFreshProcessVariable = "PYROLAN_PRINT_TEST_FRESH";

// A forked child has only the thread that forked it: what other threads of this process hold
// would count as leaked at the child's end. Where other threads run (Qt's drawing pool, which
// earlier tests in this process started, keeps its threads for a while), the running test runs
// in a fresh process of this program instead, and here only its outcome counts: true then.
bool RanInAFreshProcess() {
    if (OtherThreads().empty()) return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (qEnvironmentVariableIsSet(kFreshProcessVariable)) {
        ADD_FAILURE() << "other threads run in a fresh process:" << OtherThreads();
        return true;
    }
    const ChildTestRun run =
        RunTestInChild(QString("%1.%2").arg(test->test_suite_name(), test->name()),
                       {{kFreshProcessVariable, "1"}});
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return true;
}

// Runs work in a forked copy of this process, which then ends as told. A child that has not
// ended within a minute is killed and counts as failed: a hang fails its test at once.
TChildRun InForkedChild(TChildEnd end, const std::function<std::string()>& work) {
    TChildRun run;
    if (const std::string others = OtherThreads(); !others.empty()) {
        run.Failure = "other threads run, the child would lose what they hold:" + others;
        return run;
    }
    int ends[2];
    if (::pipe(ends) != 0) {
        run.Failure = "no pipe";
        return run;
    }
    // What this process has buffered for its output would be written twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        run.Failure = "no fork";
        return run;
    }
    if (child == 0) {
        ::close(ends[0]);
        std::string failure;
        try {
            failure = work();
        } catch (const std::exception& e) {
            failure = std::string("raised: ") + e.what();
        }
        const bool told = ::write(ends[1], failure.data(), failure.size()) ==
                          static_cast<ssize_t>(failure.size());
        ::close(ends[1]);
        if (end == TChildEnd::WithHandlers) std::exit(told ? 0 : 1);
        ::_exit(told ? 0 : 1);
    }
    ::close(ends[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{ends[0], POLLIN, 0};
        const int r = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char chunk[256];
        const ssize_t n = ::read(ends[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        run.Failure.append(chunk, static_cast<size_t>(n));
    }
    ::close(ends[0]);
    int status = 0;
    pid_t waited = 0;
    while ((waited = ::waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waited == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        run.Failure += " (the child did not end within a minute)";
        return run;
    }
    run.Ended = waited == child && WIFEXITED(status);
    run.ExitCode = run.Ended ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Expect(bool holds, const std::string& what) {
    return holds ? "" : what + "; ";
}

// The printer object whose copy the child has: the program's, a static object, or one of the
// test's own.
enum class TWhose { Programs, Own };
} // namespace

// A host that ends with a document open ends cleanly, however it ends and whichever printer
// object it used: nothing is printed, an earlier file keeps its bytes and no drawing file stays.
TEST(PrinterAbort, AHostEndingWithADocumentOpenEndsCleanlyAndLeavesNoOutput) {
    TestApp();
    const struct {
        const char* name;
        THostEnd end;
        THostPrinter printer;
    } hosts[] = {
        {"application destroyed", THostEnd::ApplicationDestroyed, THostPrinter::Programs},
        {"std::exit from a handler", THostEnd::ExitFromAHandler, THostPrinter::Programs},
        {"application never deleted", THostEnd::ApplicationNeverDeleted, THostPrinter::Programs},
        {"own printer deleted after the application", THostEnd::ApplicationDestroyed,
         THostPrinter::OwnDeletedLast},
        {"own printer never deleted, std::exit from a handler", THostEnd::ExitFromAHandler,
         THostPrinter::OwnNeverDeleted},
        {"own printer and application never deleted", THostEnd::ApplicationNeverDeleted,
         THostPrinter::OwnNeverDeleted},
    };
    for (const auto& host : hosts) {
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(host.name) + (earlier ? ", over an earlier file" : ""));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString file = dir.filePath("host.pdf");
            if (earlier) WriteAll(file, "EARLIER");
            const TPrintHostRun run =
                RunPrintHost(ExitingHostArguments(file, host.end, host.printer));
            EXPECT_EQ(run.Status, QProcess::NormalExit) << run.Output.toStdString();
            EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
            EXPECT_EQ(FilesIn(dir.path()).join(' ').toStdString(), earlier ? "host.pdf" : "");
            if (earlier) {
                EXPECT_EQ(ReadAll(file), "EARLIER");
            }
        }
    }
}

// However a document ends, the output file holds a whole document or what it held before, never
// part of one; only EndDoc prints.
TEST(PrinterAbort, OnlyEndDocPutsTheDocumentInPlace) {
    TestApp();
    const struct {
        const char* name;
        bool earlier;
        bool printed;
        std::function<void(std::unique_ptr<TPrinter>&)> end;
    } cases[] = {
        {"EndDoc", false, true, [](std::unique_ptr<TPrinter>& p) { p->EndDoc(); }},
        {"EndDoc over an earlier file", true, true,
         [](std::unique_ptr<TPrinter>& p) { p->EndDoc(); }},
        {"Abort", false, false, [](std::unique_ptr<TPrinter>& p) { p->Abort(); }},
        {"Abort over an earlier file", true, false,
         [](std::unique_ptr<TPrinter>& p) { p->Abort(); }},
        {"the printer object goes", true, false, [](std::unique_ptr<TPrinter>& p) { p.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath("out.pdf");
        if (c.earlier) WriteAll(file, "EARLIER");
        auto printer = std::make_unique<TPrinter>();
        PrintToFile(*printer, file);
        printer->BeginDoc();
        EXPECT_FALSE(printer->Aborted());
        printer->Canvas().TextAt(100, 100, "first page");
        printer->NewPage();
        printer->Canvas().TextAt(100, 100, "second page");
        // The pages drawn so far are nowhere under the file's name.
        EXPECT_EQ(ReadAll(file), c.earlier ? QByteArray("EARLIER") : QByteArray());
        c.end(printer);
        if (printer) {
            EXPECT_FALSE(printer->Printing());
            EXPECT_EQ(printer->Aborted(), !c.printed);
        }
        EXPECT_EQ(FilesIn(dir.path()),
                  c.printed || c.earlier ? QStringList{"out.pdf"} : QStringList{});
        if (c.printed) {
            EXPECT_EQ(PdfPages(file), 2);
        } else if (c.earlier) {
            EXPECT_EQ(ReadAll(file), "EARLIER");
        }
    }
}

TEST(PrinterAbort, AbortNeedsARunningDocumentAndTheNextOneStartsAfresh) {
    TestApp();
    QTemporaryDir dir;
    TPrinter printer;
    PrintToFile(printer, dir.filePath("again.pdf"));
    EXPECT_EQ(ErrorOf([&] { printer.Abort(); }), "Printer is not currently printing");
    EXPECT_FALSE(printer.Aborted());
    printer.BeginDoc();
    printer.Abort();
    EXPECT_TRUE(printer.Aborted());
    EXPECT_EQ(ErrorOf([&] { printer.Abort(); }), "Printer is not currently printing");
    EXPECT_EQ(ErrorOf([&] { printer.EndDoc(); }), "Printer is not currently printing");
    EXPECT_EQ(ErrorOf([&] { printer.Canvas(); }), "Printer is not currently printing");
    EXPECT_TRUE(printer.Aborted());
    // The next document prints as usual.
    printer.BeginDoc();
    EXPECT_FALSE(printer.Aborted());
    printer.Canvas().TextAt(100, 100, "printed");
    printer.EndDoc();
    EXPECT_FALSE(printer.Aborted());
    EXPECT_EQ(PdfPages(dir.filePath("again.pdf")), 1);
}

// Whatever a forked child does with its copy of a running document, the document stays its
// parent's: the child's end removes none of its files, the child cannot end or abandon it, and
// the parent's EndDoc puts every page of it in place.
TEST(PrinterAtExit, AForkedChildLeavesItsParentsDocumentAlone) {
    TestApp();
    if (RanInAFreshProcess()) return;
    const struct {
        const char* name;
        TWhose whose;
        TChildEnd end;
        // What the child does before it ends; what it finds wrong, or empty.
        std::function<std::string(TPrinter&, const QString& folder)> work;
        // The child prints child.pdf into the folder.
        bool childPrints = false;
    } cases[] = {
        {"the child ends with std::exit", TWhose::Own, TChildEnd::WithHandlers, {}},
        {"the child ends with std::exit, the program's printer",
         TWhose::Programs,
         TChildEnd::WithHandlers,
         {}},
        {"the child ends with _exit", TWhose::Own, TChildEnd::Immediately, {}},
        {"the child deletes its copy of the printer object", TWhose::Own, TChildEnd::WithHandlers,
         [](TPrinter& printer, const QString&) {
             delete &printer;
             return std::string();
         }},
        {"the child tries to end or abandon the document", TWhose::Programs,
         TChildEnd::WithHandlers,
         [](TPrinter& printer, const QString&) {
             std::string failure = Expect(!printer.Printing(), "printing in the child");
             const std::pair<const char*, std::function<void()>> steps[] = {
                 {"NewPage", [&] { printer.NewPage(); }},
                 {"Canvas", [&] { printer.Canvas(); }},
                 {"EndDoc", [&] { printer.EndDoc(); }},
                 {"Abort", [&] { printer.Abort(); }},
             };
             for (const auto& [what, step] : steps)
                 failure += Expect(ErrorOf(step) == "Printer is not currently printing",
                                   std::string(what) + " was not refused");
             return failure;
         }},
        {"the child prints a document of its own", TWhose::Own, TChildEnd::WithHandlers,
         [](TPrinter& printer, const QString& folder) {
             PrintToFile(printer, folder + "/child.pdf");
             printer.BeginDoc();
             printer.Canvas().TextAt(100, 100, "the child's page");
             printer.EndDoc();
             return Expect(FilesIn(folder).contains("child.pdf"), "no child.pdf");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath("forked.pdf");
        std::unique_ptr<TPrinter> own;
        if (c.whose == TWhose::Own) own = std::make_unique<TPrinter>();
        TPrinter& printer = own ? *own : Printer();
        PrintToFile(printer, file);
        printer.BeginDoc();
        printer.Canvas().TextAt(100, 100, "page 1, before the fork");
        printer.NewPage();
        printer.Canvas().TextAt(100, 100, "page 2, before the fork");

        const TChildRun child = InForkedChild(
            c.end, [&] { return c.work ? c.work(printer, dir.path()) : std::string(); });
        EXPECT_TRUE(child.Ended);
        EXPECT_EQ(child.ExitCode, 0);
        EXPECT_EQ(child.Failure, "");

        ASSERT_TRUE(printer.Printing());
        printer.NewPage();
        printer.Canvas().TextAt(100, 100, "page 3, after the fork");
        EXPECT_EQ(ErrorOf([&] { printer.EndDoc(); }), "");
        EXPECT_EQ(PdfPageTexts(file),
                  "page 1, before the fork\npage 2, before the fork\npage 3, after the fork");
        EXPECT_EQ(FilesIn(dir.path()).join(' ').toStdString(),
                  c.childPrints ? "child.pdf forked.pdf" : "forked.pdf");
        if (c.childPrints) {
            EXPECT_EQ(PdfPageTexts(dir.filePath("child.pdf")), "the child's page");
        }
    }
}

// A process that exits with documents open abandons them, before any static object is
// destroyed: a static printer object made after another document began finds its own already
// abandoned, not ended with the fonts and devices the exit takes down. Documents begun in
// another thread, or open while another thread ends the process, go as well. Nothing is
// printed and no drawing file stays.
TEST(PrinterAtExit, DocumentsOpenAtTheEndAreAbandonedBeforeAnyStaticIsDestroyed) {
    TestApp();
    if (RanInAFreshProcess()) return;
    const struct {
        const char* name;
        std::function<void(const QString& folder)> work;
    } cases[] = {
        {"a static printer made after another printer began",
         [](const QString& folder) {
             BeginOnALeakedPrinter(folder + "/first.pdf");
             static TStaticHost host;
             PrintToFile(host.Printer, folder + "/static.pdf");
             host.Printer.BeginDoc();
             host.Printer.Canvas().TextAt(100, 100, "never printed");
         }},
        {"a document begun in another thread",
         [](const QString& folder) {
             std::thread([&] { BeginOnALeakedPrinter(folder + "/thread.pdf"); }).join();
         }},
        {"another thread ends the process",
         [](const QString& folder) {
             std::thread([&] {
                 BeginOnALeakedPrinter(folder + "/thread.pdf");
                 std::exit(0);
             }).join();
         }},
        // The one exit handler runs before the statics made before it only: a static printer
        // made later, in a process another thread ends, is destroyed first and abandons its
        // own document.
        {"another thread ends the process, with a static printer made after another began",
         [](const QString& folder) {
             std::thread([&] {
                 BeginOnALeakedPrinter(folder + "/first.pdf");
                 static TPrinter printer;
                 PrintToFile(printer, folder + "/static.pdf");
                 printer.BeginDoc();
                 printer.Canvas().TextAt(100, 100, "never printed");
                 std::exit(0);
             }).join();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const TChildRun child = InForkedChild(TChildEnd::WithHandlers, [&] {
            c.work(dir.path());
            return std::string();
        });
        EXPECT_TRUE(child.Ended);
        EXPECT_EQ(child.ExitCode, 0) << (child.ExitCode == kOpenWhenDestroyed
                                             ? "the static printer's document was still open"
                                             : "");
        EXPECT_EQ(child.Failure, "");
        EXPECT_EQ(FilesIn(dir.path()).join(' ').toStdString(), "");
    }
}

// A process whose documents all began in threads other than its first abandons them too before
// any static object is destroyed, when its main returns. Run in a process of its own: one that
// began a document in its first thread before would hide the fault.
TEST(PrinterAtExit, DocumentsBegunOnlyInAnotherThreadGoBeforeAnyStaticIsDestroyed) {
    TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TPrintHostRun run = RunPrintHost({"print-only-in-another-thread", dir.path()});
    EXPECT_EQ(run.Status, QProcess::NormalExit) << run.Output.toStdString();
    EXPECT_EQ(run.ExitCode, 0) << (run.ExitCode == kOpenWhenDestroyed
                                       ? "the static printer's document was still open"
                                       : run.Output.toStdString());
    EXPECT_EQ(FilesIn(dir.path()).join(' ').toStdString(), "");
}

// However many printer objects print, the process registers one exit handler; a forked child
// has its parent's and registers none, and its own documents still go at its end.
TEST(PrinterAtExit, OneExitHandlerServesEveryPrinterObject) {
    TestApp();
    if (RanInAFreshProcess()) return;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const uint64_t before = gExitRegistrations;
    // Every other printer object goes with its document open.
    for (int k = 0; k < 1000; ++k) {
        TPrinter printer;
        PrintToFile(printer, dir.filePath("many.pdf"));
        printer.BeginDoc();
        if (k % 2 == 0) printer.Abort();
    }
    EXPECT_LE(gExitRegistrations - before, 1u);
    EXPECT_EQ(FilesIn(dir.path()).join(' ').toStdString(), "");

    const TChildRun child = InForkedChild(TChildEnd::WithHandlers, [&] {
        const uint64_t inherited = gExitRegistrations;
        for (int k = 0; k < 100; ++k) BeginOnALeakedPrinter(dir.filePath("child.pdf"));
        return Expect(gExitRegistrations == inherited, "the child registered again");
    });
    EXPECT_TRUE(child.Ended);
    EXPECT_EQ(child.ExitCode, 0);
    EXPECT_EQ(child.Failure, "");
    EXPECT_EQ(FilesIn(dir.path()).join(' ').toStdString(), "");
}

// A document whose thread ends is abandoned with it, while that thread's fonts are still there:
// nothing is printed, no file stays, and whatever the host then does with the printer object
// from another thread, or the application's end, is refused or passes without a crash. So in a
// host that returns from main and in a forked child.
TEST(PrinterThreads, ADocumentWhoseThreadEndedIsAbandonedWithIt) {
    TestApp();
    if (RanInAFreshProcess()) return;
    const struct {
        const char* name;
        TAfterThread after;
    } cases[] = {
        {"then nothing", TAfterThread::Nothing},
        {"then EndDoc", TAfterThread::EndDoc},
        {"then Abort", TAfterThread::Abort},
        {"then the printer object goes", TAfterThread::Delete},
    };
    for (const TThreadKind kind : {TThreadKind::Own, TThreadKind::Qt}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind == TThreadKind::Qt ? "a thread Qt runs, " : "") + c.name);
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const TPrintHostRun run =
                RunPrintHost({"use-after-its-thread-ended", dir.filePath("thread.pdf"),
                              QString::number(static_cast<int>(kind)),
                              QString::number(static_cast<int>(c.after))});
            EXPECT_EQ(run.Status, QProcess::NormalExit) << run.Output.toStdString();
            EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
            EXPECT_EQ(FilesIn(dir.path()).join(' ').toStdString(), "");

            const TChildRun child = InForkedChild(TChildEnd::WithHandlers, [&] {
                auto* printer = new TPrinter;
                PrintToFile(*printer, dir.filePath("child.pdf"));
                return UseAfterItsThreadEnded(printer, kind, c.after);
            });
            EXPECT_TRUE(child.Ended);
            EXPECT_EQ(child.ExitCode, 0);
            EXPECT_EQ(child.Failure, "");
            EXPECT_EQ(FilesIn(dir.path()).join(' ').toStdString(), "");
        }
    }
}

// Only the thread that began a document draws on it, ends it or aborts it: another thread's
// NewPage, Canvas, EndDoc and Abort are refused and leave the document as it was, while that
// thread asks about it freely. The thread that began the document then ends or aborts it, or
// another thread deletes the printer object while it is idle, which abandons the document.
TEST(PrinterThreads, OnlyTheThreadThatBeganADocumentDrawsEndsOrAbortsIt) {
    TestApp();
    const struct {
        const char* name;
        // Run by the thread that began the document, or by the first thread when not.
        std::function<void(std::unique_ptr<TPrinter>&)> end;
        bool inItsThread;
        bool printed;
    } cases[] = {
        {"EndDoc", [](std::unique_ptr<TPrinter>& p) { p->EndDoc(); }, true, true},
        {"Abort", [](std::unique_ptr<TPrinter>& p) { p->Abort(); }, true, false},
        {"the printer object goes in another thread",
         [](std::unique_ptr<TPrinter>& p) { p.reset(); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        auto printer = std::make_unique<TPrinter>();
        PrintToFile(*printer, dir.filePath("out.pdf"));
        std::promise<void> begun, refused;
        std::string ending;
        std::thread worker([&] {
            printer->BeginDoc();
            printer->Canvas().TextAt(100, 100, "page 1");
            begun.set_value();
            refused.get_future().wait();
            if (!c.inItsThread) return;
            printer->NewPage();
            printer->Canvas().TextAt(100, 100, "page 2");
            ending = ErrorOf([&] { c.end(printer); });
        });
        begun.get_future().wait();
        EXPECT_TRUE(printer->Printing());
        EXPECT_FALSE(printer->Aborted());
        EXPECT_EQ(printer->PixelsPerInchX(), 300);
        const std::pair<const char*, std::function<void()>> steps[] = {
            {"NewPage", [&] { printer->NewPage(); }},
            {"Canvas", [&] { printer->Canvas(); }},
            {"EndDoc", [&] { printer->EndDoc(); }},
            {"Abort", [&] { printer->Abort(); }},
        };
        for (const auto& [what, step] : steps)
            EXPECT_EQ(ErrorOf(step), kOtherThreadsRefused) << what;
        EXPECT_TRUE(printer->Printing());
        EXPECT_FALSE(printer->Aborted());
        EXPECT_FALSE(FilesIn(dir.path()).contains("out.pdf")) << "nothing printed yet";
        refused.set_value();
        worker.join();
        if (!c.inItsThread) c.end(printer);
        EXPECT_EQ(ending, "");
        if (printer) {
            EXPECT_FALSE(printer->Printing());
            EXPECT_EQ(printer->Aborted(), !c.printed);
        }
        if (c.printed) {
            EXPECT_EQ(PdfPageTexts(dir.filePath("out.pdf")), "page 1\npage 2");
        }
        EXPECT_EQ(FilesIn(dir.path()).join(' ').toStdString(), c.printed ? "out.pdf" : "");
    }
}

// Another thread's EndDoc or Abort, at any moment while the document's thread draws its pages,
// is refused without touching the drawing: no crash, and only whole documents or nothing in the
// folder. A host that cancels tells the drawing thread, which aborts. Each run is a host process
// of its own, so that a crash fails this test only.
TEST(PrinterThreads, AnotherThreadsEndWhileTheDocumentsThreadDrawsIsRefused) {
    TestApp();
    constexpr int kRounds = 60;
    for (const bool endDoc : {false, true}) {
        SCOPED_TRACE(endDoc ? "EndDoc" : "Abort");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const TPrintHostRun run =
            RunPrintHost({"end-from-another-thread-while-drawing", dir.path(),
                          QString::number(endDoc ? 1 : 0), QString::number(kRounds)});
        EXPECT_EQ(run.Status, QProcess::NormalExit) << run.Output.toStdString();
        EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
        // Every document the worker ended is whole; an aborted one left nothing, and no
        // drawing file stays.
        const QStringList files = FilesIn(dir.path());
        for (const QString& file : files) {
            EXPECT_TRUE(QRegularExpression("^out-\\d+\\.pdf$").match(file).hasMatch())
                << file.toStdString();
            EXPECT_EQ(PdfPages(dir.filePath(file)), kDrawnPages) << file.toStdString();
        }
        if (endDoc) {
            EXPECT_EQ(files.size(), kRounds) << "every document the worker ended is printed";
        }
    }
}

// Two threads that begin a document on one printer object at once (a host's threads on the
// program's printer) get one document: the other thread is refused and leaves no file.
TEST(PrinterThreads, TwoThreadsBeginningOnOnePrinterObjectGetOneDocument) {
    TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TPrinter printer;
    PrintToFile(printer, dir.filePath("out.pdf"));
    constexpr int kRounds = 40;
    std::barrier step(2);
    std::atomic<int> begun{0};
    std::string failures[2];
    const auto work = [&](int t) {
        for (int round = 0; round < kRounds; ++round) {
            step.arrive_and_wait();
            const std::string error = ErrorOf([&] { printer.BeginDoc(); });
            if (error.empty()) ++begun;
            step.arrive_and_wait();
            // Both have tried: the one that began draws its page and ends the document.
            if (error.empty()) {
                if (begun != 1) failures[t] += "both began; ";
                printer.Canvas().TextAt(100, 100, QString("page %1").arg(round));
                failures[t] += ErrorOf([&] { printer.EndDoc(); });
            } else if (error != "Printing in progress") {
                failures[t] += error + "; ";
            }
            step.arrive_and_wait();
            if (t == 0) {
                if (begun != 1) failures[t] += "no document began; ";
                begun = 0;
            }
        }
    };
    std::thread first(work, 0), second(work, 1);
    first.join();
    second.join();
    EXPECT_EQ(failures[0] + failures[1], "");
    EXPECT_EQ(PdfPageTexts(dir.filePath("out.pdf")), "page " + std::to_string(kRounds - 1));
    EXPECT_EQ(FilesIn(dir.path()).join(' ').toStdString(), "out.pdf");
}

// Threads with printer objects of their own print at once: every document is printed or
// abandoned as its thread asked, and no drawing file stays.
TEST(PrinterThreads, ThreadsPrintAtOnce) {
    TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int kThreads = 8, kDocuments = 60;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready < kThreads) std::this_thread::yield();
            for (int k = 0; k < kDocuments; ++k) {
                auto printer = std::make_unique<TPrinter>();
                PrintToFile(*printer, dir.filePath(QString("t%1-%2.pdf").arg(t).arg(k)));
                printer->BeginDoc();
                printer->Canvas().TextAt(100, 100, "page");
                // Of every three documents one is printed, one abandoned by Abort and one by its
                // printer object going.
                if (k % 3 == 1) {
                    printer->Abort();
                } else if (k % 3 == 0) {
                    printer->EndDoc();
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    QStringList expected;
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kDocuments; k += 3) expected << QString("t%1-%2.pdf").arg(t).arg(k);
    expected.sort();
    QStringList files = FilesIn(dir.path());
    files.sort();
    EXPECT_EQ(files, expected);
    for (const QString& file : files) EXPECT_TRUE(ReadAll(dir.filePath(file)).startsWith("%PDF"));
}

// A process that ends while other threads have documents open, many begun at once, abandons
// every one of them: no drawing file stays.
TEST(PrinterThreads, AProcessEndingWhileThreadsPrintAbandonsEveryDocument) {
    TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TPrintHostRun run = RunPrintHost({"exit-while-threads-print", dir.path(), "8", "100"});
    EXPECT_EQ(run.Status, QProcess::NormalExit) << run.Output.toStdString();
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    EXPECT_EQ(FilesIn(dir.path()).join(' ').toStdString(), "");
}
