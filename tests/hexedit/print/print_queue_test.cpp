// Documents printed to queues of a print system: each test starts a scheduler of its own with a
// scratch configuration, reached only through a socket in a temporary folder, and adds queues
// that write PDF. Where no scheduler can run here, the tests skip and say why; in CI, which must
// check printing to a queue, they fail instead.
#include "print_host_env.h"
#include "print_test_env.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cups/cups.h>
#include <pwd.h>
#include <unistd.h>

// Skips the test with the reason, or fails it in CI (CI=true in the environment): a run there
// that leaves printing to a queue unchecked must not pass.
#define SKIP_OUTSIDE_CI(reason)                                                                    \
    do {                                                                                           \
        if (qgetenv("CI") == "true") {                                                             \
            GTEST_FAIL() << "CI must run this test: " << reason;                                   \
        }                                                                                          \
        GTEST_SKIP() << reason;                                                                    \
    } while (false)

namespace {
// How long a scheduler may take to answer once started: some seconds on a machine that runs
// the whole suite in parallel under the sanitizers.
constexpr int kSchedulerStartMs = 60000;

const QString kPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd";
const QString kPdfBackend = "/usr/lib/cups/backend/cups-pdf";

QString FindTool(const QString& name) {
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/local/sbin"})
                           : found;
}

bool WriteText(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct TJob {
    int Id = 0;
    ipp_jstate_t State = IPP_JSTATE_PENDING;
};

std::vector<TJob> Jobs(const QString& queue) {
    cups_job_t* jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    std::vector<TJob> result;
    for (int i = 0; i < count; ++i) result.push_back({jobs[i].id, jobs[i].state});
    cupsFreeJobs(count, jobs);
    return result;
}
} // namespace

class PrintQueue : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        if (geteuid() != 0) SKIP_OUTSIDE_CI("the scheduler and the PDF backend need root");
        cupsd_ = FindTool("cupsd");
        lpadmin_ = FindTool("lpadmin");
        if (cupsd_.isEmpty() || lpadmin_.isEmpty())
            SKIP_OUTSIDE_CI("cupsd or lpadmin is not installed");
        if (!QFile::exists(kPdfPpd) || !QFile::exists(kPdfBackend))
            SKIP_OUTSIDE_CI("the cups-pdf printer driver is not installed");
        // A short path: the socket's name must fit a socket address.
        dir_ = std::make_unique<QTemporaryDir>("/tmp/pyrolan-cups-XXXXXX");
        ASSERT_TRUE(dir_->isValid());
        root_ = dir_->path();
        // The scheduler's filters run as another user and read the queues' files here.
        QFile::setPermissions(root_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                         QFile::ExeOther);
        for (const char* sub : {"spool", "cache", "state", "log"})
            ASSERT_TRUE(QDir(root_).mkpath(sub));
        socket_ = root_ + "/cups.sock";
        ASSERT_TRUE(WriteText(root_ + "/cups-files.conf",
                              QString("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                                      "StateDir %1/state\n"
                                      "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                      "PageLog %1/log/page_log\nPrintcap %1/printcap\n")
                                  .arg(root_)));
        // Kept job files let a test read back the document that the queue received.
        ASSERT_TRUE(WriteText(root_ + "/cupsd.conf",
                              QString("Listen %1\nLogLevel info\nBrowsing No\nWebInterface No\n"
                                      "PreserveJobFiles Yes\n"
                                      "<Location />\nOrder allow,deny\nAllow all\n</Location>\n")
                                  .arg(socket_)));
        scheduler_.setProcessChannelMode(QProcess::MergedChannels);
        scheduler_.start(cupsd_,
                         {"-f", "-c", root_ + "/cupsd.conf", "-s", root_ + "/cups-files.conf"});
        if (!scheduler_.waitForStarted(kSchedulerStartMs))
            SKIP_OUTSIDE_CI("cupsd does not start: " << scheduler_.errorString().toStdString());
        // This process's requests, and the tools it runs, go to this scheduler only.
        qputenv("CUPS_SERVER", socket_.toUtf8());
        cupsSetServer(socket_.toUtf8().constData());
        const QDeadlineTimer deadline(kSchedulerStartMs);
        while (!Running()) {
            if (scheduler_.state() == QProcess::NotRunning)
                SKIP_OUTSIDE_CI("cupsd stopped: "
                                << scheduler_.readAll().toStdString()
                                << ReadText(root_ + "/log/error_log").toStdString());
            if (deadline.hasExpired())
                SKIP_OUTSIDE_CI("cupsd does not answer within "
                                << kSchedulerStartMs / 1000
                                << " s: " << ReadText(root_ + "/log/error_log").toStdString());
            QThread::msleep(100);
        }
    }

    void TearDown() override {
        cupsSetServer(nullptr);
        qunsetenv("CUPS_SERVER");
        if (scheduler_.state() != QProcess::NotRunning) {
            scheduler_.terminate();
            if (!scheduler_.waitForFinished(10000)) scheduler_.kill();
            scheduler_.waitForFinished(5000);
        }
        // What the PDF backend wrote for these jobs, in the job owner's folder.
        if (const passwd* user = getpwuid(geteuid()); user && !title_.isEmpty()) {
            QDir out(QString::fromLocal8Bit(user->pw_dir) + "/PDF");
            for (const QString& name : out.entryList({title_ + "*"}, QDir::Files)) out.remove(name);
        }
    }

    // Whether the scheduler answers a request on its socket. Any answer, whatever its status,
    // shows that it has started: the check reads no text, so it holds in every language.
    bool Running() const {
        http_t* http = httpConnect2(socket_.toUtf8().constData(), ippPort(), nullptr, AF_UNSPEC,
                                    HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
        if (http == nullptr) return false;
        httpSetTimeout(http, 5.0, nullptr, nullptr);
        ipp_t* response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
        const bool answered = response != nullptr;
        ippDelete(response);
        httpClose(http);
        return answered;
    }

    // Runs an administration tool of the print system on this scheduler.
    void Admin(const QString& tool, const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(tool == "lpadmin" ? lpadmin_ : FindTool(tool), arguments);
        ASSERT_TRUE(process.waitForFinished(30000)) << tool.toStdString();
        ASSERT_EQ(process.exitCode(), 0)
            << tool.toStdString() << ": " << process.readAll().toStdString();
    }

    void AddPdfQueue(const QString& name) {
        Admin("lpadmin", {"-p", name, "-E", "-v", "cups-pdf:/", "-P", kPdfPpd});
    }

    // The program's printer, set to print on the queue as a host sets it.
    TPrinter& QueuePrinter(const QString& queue) {
        QPrinter& device = Printer().Device();
        device.setOutputFileName({});
        device.setOutputFormat(QPrinter::NativeFormat);
        device.setResolution(300);
        device.setPageSize(QPageSize(QPageSize::A4));
        title_ = QString("pyrolan-print-queue-%1").arg(getpid());
        device.setDocName(title_);
        Printer().SetPrinterName(queue.toStdString());
        EXPECT_EQ(device.printerName(), queue);
        return Printer();
    }

    // Waits (bounded) until the queue's only job reaches one of the states.
    TJob WaitForJob(const QString& queue, std::initializer_list<ipp_jstate_t> states) {
        for (int i = 0; i < 600; ++i) {
            const std::vector<TJob> jobs = Jobs(queue);
            if (jobs.size() == 1 &&
                std::find(states.begin(), states.end(), jobs[0].State) != states.end())
                return jobs[0];
            QThread::msleep(100);
        }
        ADD_FAILURE() << "no job in the awaited state on " << queue.toStdString() << ", "
                      << Jobs(queue).size() << " jobs; the scheduler's log:\n"
                      << ReadText(root_ + "/log/error_log").toStdString();
        return {};
    }

    // The document of the job as the scheduler received it.
    QString JobDocument(int id) const {
        return root_ + QString("/spool/d%1-001").arg(id, 5, 10, QLatin1Char('0'));
    }

    // The pages of the job that the page log counts once the job is done.
    int LoggedPages(const QString& queue, int id) const {
        const QRegularExpression line(QString("^%1 \\S+ %2 \\[[^]]*\\] total (\\d+)")
                                          .arg(QRegularExpression::escape(queue))
                                          .arg(id),
                                      QRegularExpression::MultilineOption);
        for (int i = 0; i < 100; ++i) {
            const auto match = line.match(ReadText(root_ + "/log/page_log"));
            if (match.hasMatch()) return match.captured(1).toInt();
            QThread::msleep(100);
        }
        return -1;
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QString root_, socket_, cupsd_, lpadmin_, title_;
    QProcess scheduler_;
};

TEST_F(PrintQueue, JobArrivesWithItsPagesOnAnAcceptingOrStoppedQueue) {
    struct Case {
        QString queue;
        bool stopped;
    };
    for (const Case& c : {Case{"PDFQ", false}, Case{"STOPQ", true}}) {
        AddPdfQueue(c.queue);
        // A stopped queue holds the job until it is started again: a job all the same.
        if (c.stopped) Admin("cupsdisable", {c.queue});
        ShownEditor e(3000);
        TPrinter& printer = QueuePrinter(c.queue);
        // Another part of the program meanwhile asked the print system something in vain: that
        // answer is not this job's.
        const int pages = PrintDocument(*e, [] {
            cupsFreeDests(1, cupsGetNamedDest(CUPS_HTTP_DEFAULT, "NOSUCHQ", nullptr));
            EXPECT_EQ(cupsLastError(), IPP_STATUS_ERROR_NOT_FOUND);
        });
        ASSERT_GE(pages, 2);
        const TJob job = c.stopped ? WaitForJob(c.queue, {IPP_JSTATE_PENDING, IPP_JSTATE_HELD})
                                   : WaitForJob(c.queue, {IPP_JSTATE_COMPLETED});
        ASSERT_GT(job.Id, 0) << c.queue.toStdString();
        EXPECT_FALSE(printer.Printing());
        EXPECT_EQ(PdfPages(JobDocument(job.Id)), pages) << c.queue.toStdString();
        if (!c.stopped) {
            EXPECT_EQ(LoggedPages(c.queue, job.Id), pages);
        }
    }
}

TEST_F(PrintQueue, JobTheQueueDoesNotTakeRaises) {
    AddPdfQueue("PDFQ");
    ShownEditor e(100);
    TPrinter& printer = QueuePrinter("PDFQ");

    // A name no queue has is refused, and the printer stays with its queue.
    EXPECT_EQ(ErrorOf([&] { printer.SetPrinterName("NOSUCHQ"); }),
              "Printer \"NOSUCHQ\" does not exist");
    EXPECT_EQ(printer.Device().printerName(), "PDFQ");

    // A queue that refuses jobs: known up front, the document does not start.
    AddPdfQueue("REJQ");
    Admin("cupsreject", {"REJQ"});
    QueuePrinter("REJQ");
    EXPECT_EQ(ErrorOf([&] { PrintDocument(*e); }), "Printer \"REJQ\" is not accepting jobs");
    EXPECT_FALSE(printer.Printing());

    // A queue that starts refusing while the document is drawn: the job is refused at the end.
    AddPdfQueue("LATEQ");
    QueuePrinter("LATEQ");
    const std::string error =
        ErrorOf([&] { PrintDocument(*e, [&] { Admin("cupsreject", {"LATEQ"}); }); });
    EXPECT_EQ(error.rfind("Printer \"LATEQ\" did not take the job: ", 0), 0) << error;
    EXPECT_FALSE(printer.Printing());

    // A removed queue: gone by the time the document starts.
    AddPdfQueue("GONEQ");
    QueuePrinter("GONEQ");
    Admin("lpadmin", {"-x", "GONEQ"});
    EXPECT_EQ(ErrorOf([&] { PrintDocument(*e); }), "Printer \"GONEQ\" does not exist");
    EXPECT_FALSE(printer.Printing());

    // A queue removed while the document is drawn: the error says so.
    AddPdfQueue("LATEGONEQ");
    QueuePrinter("LATEGONEQ");
    EXPECT_EQ(ErrorOf([&] { PrintDocument(*e, [&] {
                                Admin("lpadmin", {"-x", "LATEGONEQ"});
                            }); }),
              "Printer \"LATEGONEQ\" no longer exists");
    EXPECT_FALSE(printer.Printing());

    for (const char* queue : {"REJQ", "LATEQ"}) EXPECT_TRUE(Jobs(queue).empty()) << queue;
}

// A document abandoned on its way to a queue leaves no job there: abandoned by Abort, by the
// printer object going, by a host program that ends with the document open, or with the thread
// that began it.
TEST_F(PrintQueue, AnAbandonedDocumentLeavesNoJob) {
    AddPdfQueue("PDFQ");
    ShownEditor e(3000);
    TPrinter& printer = QueuePrinter("PDFQ");
    printer.BeginDoc();
    e->Print(1);
    printer.Abort();
    EXPECT_TRUE(printer.Aborted());
    EXPECT_FALSE(printer.Printing());
    {
        TPrinter own;
        own.Device().setOutputFormat(QPrinter::NativeFormat);
        own.SetPrinterName("PDFQ");
        own.BeginDoc();
        own.Canvas().TextAt(100, 100, "never printed");
    }
    const TPrintHostRun run = RunPrintHost(ExitingHostArguments("queue:PDFQ"));
    EXPECT_EQ(run.Status, QProcess::NormalExit) << run.Output.toStdString();
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    // A document begun in a thread that then ended goes with its thread, and its drawing file
    // among the temporary files with it, whatever the host then does.
    const QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    for (const TAfterThread after : {TAfterThread::Nothing, TAfterThread::EndDoc}) {
        const TPrintHostRun threadRun =
            RunPrintHost({"use-after-its-thread-ended", "queue:PDFQ",
                          QString::number(static_cast<int>(TThreadKind::Own)),
                          QString::number(static_cast<int>(after))},
                         {{"TMPDIR", temp.path()}});
        EXPECT_EQ(threadRun.Status, QProcess::NormalExit) << threadRun.Output.toStdString();
        EXPECT_EQ(threadRun.ExitCode, 0) << threadRun.Output.toStdString();
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
                  "");
    }
    // A job would be listed at once: the scheduler takes it before the submission returns.
    EXPECT_TRUE(Jobs("PDFQ").empty());
    // The printer prints on afterwards.
    const int pages = PrintDocument(*e);
    EXPECT_FALSE(printer.Aborted());
    const TJob job = WaitForJob("PDFQ", {IPP_JSTATE_COMPLETED});
    EXPECT_EQ(PdfPages(JobDocument(job.Id)), pages);
}

// With no queue chosen a document goes to the system's default queue; without one it does not
// start, instead of going to whichever queue the print system lists first.
TEST_F(PrintQueue, WithNoQueueChosenOnlyTheDefaultQueuePrints) {
    if (cups_dest_t* set = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr)) {
        cupsFreeDests(1, set);
        SKIP_OUTSIDE_CI("a default queue is set for this user outside the scheduler");
    }
    AddPdfQueue("AFIRSTQ");
    AddPdfQueue("DEFQ");
    ShownEditor e(100);
    {
        TPrinter fresh;
        fresh.Device().setOutputFormat(QPrinter::NativeFormat);
        EXPECT_EQ(ErrorOf([&] { fresh.BeginDoc(); }),
                  "There is no default printer currently selected");
        EXPECT_FALSE(fresh.Printing());
    }
    Admin("lpadmin", {"-d", "DEFQ"});
    TPrinter fresh;
    fresh.Device().setOutputFormat(QPrinter::NativeFormat);
    fresh.Device().setDocName(QString("pyrolan-print-queue-%1").arg(getpid()));
    title_ = fresh.Device().docName();
    fresh.BeginDoc();
    fresh.Canvas().TextAt(100, 100, "to the default queue");
    fresh.EndDoc();
    EXPECT_GT(WaitForJob("DEFQ", {IPP_JSTATE_COMPLETED}).Id, 0);
    EXPECT_TRUE(Jobs("AFIRSTQ").empty());
}
