#pragma once
// A host program that prints with the control: the test program runs itself again as that host,
// in a child process that makes its own application, prints with a printer object and ends with
// the document still open. Only the host's test runs there; in the test program itself it is
// skipped.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// The variable that makes the test program the host; its value is where the host prints: an
// output file, or "queue:" and a queue's name.
inline const char* const kPrintHostVariable = "PYROLAN_PRINT_HOST";
// How the host ends, and with whose printer (the numbers of the two enumerations below).
inline const char* const kPrintHostEndVariable = "PYROLAN_PRINT_HOST_END";

// The host's application: destroyed as the host's main returns, left running while a handler
// calls std::exit, or made with new and never deleted.
enum class THostEnd { ApplicationDestroyed, ExitFromAHandler, ApplicationNeverDeleted };
// The printer the host prints with: the program's, one of its own deleted after the application,
// or one of its own never deleted.
enum class THostPrinter { Programs, OwnDeletedLast, OwnNeverDeleted };

struct TPrintHostRun {
    QProcess::ExitStatus Status = QProcess::CrashExit;
    int ExitCode = -1;
    QString Output;
};

// Runs one test of the test program in a process of its own, with the variables given added to
// its environment.
inline TPrintHostRun RunTestInOwnProcess(const QString& test,
                                         const QList<std::pair<QString, QString>>& variables) {
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables) environment.insert(name, value);
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + test});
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

// Runs the host, which prints a page to the destination and meets an error before the end of
// the document.
inline TPrintHostRun RunPrintHost(const QString& destination,
                                  THostEnd end = THostEnd::ApplicationDestroyed,
                                  THostPrinter printer = THostPrinter::Programs) {
    return RunTestInOwnProcess(
        "PrintHost.ExitsWithADocumentOpen",
        {{kPrintHostVariable, destination},
         {kPrintHostEndVariable,
          QString("%1 %2").arg(static_cast<int>(end)).arg(static_cast<int>(printer))}});
}
