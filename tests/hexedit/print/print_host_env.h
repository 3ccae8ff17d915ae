#pragma once
// A host program that prints with the control: the test program runs itself again as that host,
// in a child process whose application lives on the host's stack, as a program's main has it.
// Only the host's test runs there; in the test program itself it is skipped.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// The variable that makes the test program the host; its value is where the host prints: an
// output file, or "queue:" and a queue's name.
inline const char* const kPrintHostVariable = "PYROLAN_PRINT_HOST";

struct TPrintHostRun {
    QProcess::ExitStatus Status = QProcess::CrashExit;
    int ExitCode = -1;
    QString Output;
};

// Runs the host, which prints a page to the destination and meets an error before the end of
// the document.
inline TPrintHostRun RunPrintHost(const QString& destination) {
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kPrintHostVariable, destination);
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QCoreApplication::applicationFilePath(),
               {"--gtest_filter=PrintHost.ExitsWithADocumentOpen"});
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
