// Abandoned print documents: Abort ends a document without output and reports nothing as
// printed, the printer object abandons a document still running when it goes, and a host
// program that ends with a document open ends cleanly and leaves no output.
#include "print_host_env.h"
#include "print_test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>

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
