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
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

void ToFile(TPrinter& printer, const QString& file) {
    QPrinter& device = printer.Device();
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(file);
    device.setResolution(300);
    device.setPageSize(QPageSize(QPageSize::A4));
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

// Runs work in a forked copy of this process, which then ends as told. A child that has not
// ended within a minute is killed and counts as failed: a hang fails its test at once.
TChildRun InForkedChild(TChildEnd end, const std::function<std::string()>& work) {
    TChildRun run;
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

// The host program of the tests below (print_host_env.h); skipped in the test program itself.
TEST(PrintHost, ExitsWithADocumentOpen) {
    const QByteArray destination = qgetenv(kPrintHostVariable);
    if (destination.isEmpty()) GTEST_SKIP() << "runs only as the host program of other tests";
    const QList<QByteArray> how = qgetenv(kPrintHostEndVariable).split(' ');
    ASSERT_EQ(how.size(), 2);
    const auto end = static_cast<THostEnd>(how[0].toInt());
    const auto kind = static_cast<THostPrinter>(how[1].toInt());
    // The application keeps the count and the arguments for its life, which may be the process's.
    static int argc = 1;
    static char name[] = "print-host";
    static char* argv[] = {name, nullptr};
    // What the host never deletes stays reachable, as from a program's main, for the leak check.
    static QApplication* app = nullptr;
    static TOrixHexEditorEx* editor = nullptr;
    static TPrinter* own = nullptr;
    app = new QApplication(argc, argv);
    editor = new TOrixHexEditorEx;
    LoadBytes(*editor, Pattern(4000));
    if (kind != THostPrinter::Programs) own = new TPrinter;
    TPrinter& printer = own ? *own : Printer();
    if (destination.startsWith("queue:")) {
        printer.Device().setOutputFileName({});
        printer.Device().setOutputFormat(QPrinter::NativeFormat);
        printer.SetPrinterName(destination.mid(6).toStdString());
        printer.Device().setResolution(300);
        printer.Device().setPageSize(QPageSize(QPageSize::A4));
    } else {
        ToFile(printer, QString::fromLocal8Bit(destination));
    }
    // The control prints on the program's printer; the host's own one gets a page of text.
    printer.BeginDoc();
    if (own) {
        printer.Canvas().TextAt(100, 100, "never printed");
    } else {
        const int pages = editor->PrintNumPages();
        ASSERT_GE(pages, 1);
        editor->Print(1);
        // The host's page loop runs one page too far and stops at the error.
        EXPECT_EQ(ErrorOf([&] { editor->Print(pages + 1); }), "Invalid page index");
    }
    EXPECT_TRUE(printer.Printing());
    switch (end) {
    case THostEnd::ApplicationDestroyed:
        delete editor;
        delete app;
        if (kind == THostPrinter::OwnDeletedLast) delete own;
        break;
    case THostEnd::ExitFromAHandler:
        QTimer::singleShot(0, [] { std::exit(::testing::Test::HasFailure() ? 1 : 0); });
        app->exec();
        ADD_FAILURE() << "the application's loop ended";
        break;
    case THostEnd::ApplicationNeverDeleted:
        break;
    }
}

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
            const TPrintHostRun run = RunPrintHost(file, host.end, host.printer);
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
        ToFile(*printer, file);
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
    ToFile(printer, dir.filePath("again.pdf"));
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
             ToFile(printer, folder + "/child.pdf");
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
        ToFile(printer, file);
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

namespace {
// A printer object that is a static, made when first used: its destructor runs as the process
// exits, and it says when it finds its document still running then.
constexpr int kOpenWhenDestroyed = 3;
struct TStaticHost {
    TPrinter Printer;
    TStaticHost() = default;
    TStaticHost(const TStaticHost&) = delete;
    TStaticHost& operator=(const TStaticHost&) = delete;
    ~TStaticHost() {
        if (Printer.Printing()) ::_exit(kOpenWhenDestroyed);
    }
};

// The variable that makes the test program the host of a test below; its value is the folder
// the host prints into.
const char* const kThreadHostVariable = "PYROLAN_PRINT_THREAD_HOST";

// Begins a document into the file on a printer object that is never deleted.
void BeginOnALeakedPrinter(const QString& file) {
    static std::vector<std::unique_ptr<TPrinter>>* printers =
        new std::vector<std::unique_ptr<TPrinter>>;
    printers->push_back(std::make_unique<TPrinter>());
    ToFile(*printers->back(), file);
    printers->back()->BeginDoc();
    printers->back()->Canvas().TextAt(100, 100, "never printed");
}
} // namespace

// A process that exits with documents open abandons them, before any static object is
// destroyed: a static printer object made after another document began finds its own already
// abandoned, not ended with the fonts and devices the exit takes down. Documents begun in
// another thread, or open while another thread ends the process, go as well. Nothing is
// printed and no drawing file stays.
TEST(PrinterAtExit, DocumentsOpenAtTheEndAreAbandonedBeforeAnyStaticIsDestroyed) {
    TestApp();
    const struct {
        const char* name;
        std::function<void(const QString& folder)> work;
    } cases[] = {
        {"a static printer made after another printer began",
         [](const QString& folder) {
             BeginOnALeakedPrinter(folder + "/first.pdf");
             static TStaticHost host;
             ToFile(host.Printer, folder + "/static.pdf");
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
                 ToFile(printer, folder + "/static.pdf");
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

// The host of the next test: its first thread begins no document, another thread begins one on
// a printer object it never deletes and then one on a static printer object it makes. The host
// ends as its main returns.
TEST(PrintHost, PrintsOnlyInAnotherThread) {
    const QString folder = qEnvironmentVariable(kThreadHostVariable);
    if (folder.isEmpty()) GTEST_SKIP() << "runs only as the host program of another test";
    TestApp();
    std::thread([&] {
        BeginOnALeakedPrinter(folder + "/first.pdf");
        static TStaticHost host;
        ToFile(host.Printer, folder + "/static.pdf");
        host.Printer.BeginDoc();
        host.Printer.Canvas().TextAt(100, 100, "never printed");
    }).join();
}

// A process whose documents all began in threads other than its first abandons them too before
// any static object is destroyed, when its main returns. Run in a process of its own: one that
// began a document in its first thread before would hide the fault.
TEST(PrinterAtExit, DocumentsBegunOnlyInAnotherThreadGoBeforeAnyStaticIsDestroyed) {
    TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TPrintHostRun run = RunTestInOwnProcess("PrintHost.PrintsOnlyInAnotherThread",
                                                  {{kThreadHostVariable, dir.path()}});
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
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const uint64_t before = gExitRegistrations;
    // Every other printer object goes with its document open.
    for (int k = 0; k < 1000; ++k) {
        TPrinter printer;
        ToFile(printer, dir.filePath("many.pdf"));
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
