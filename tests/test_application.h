#pragma once
// The one QApplication of a test program (on the offscreen platform under CTest).
#include <QApplication>
#include <QFontDatabase>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Made on first use and kept to the end of the process: Qt's test input devices are freed
// after static objects and must find the application still there.
//
// Under CTest the tests draw and print with the fonts of tests/data/fonts.conf only, so what
// they measure and read back is the same whatever other fonts a machine has and however its
// desktop renders them. The choice is made before Qt reads the font configuration.
inline QApplication& TestProgramApplication(const char* programName) {
    static const bool ownFonts = [] {
        const char* data = std::getenv("PYROLAN_TEST_DATA");
        if (data == nullptr) return false;
        const std::string conf = std::string(data) + "/fonts.conf";
        if (!std::filesystem::exists(conf)) return false;
        ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
        return true;
    }();
    static std::string name = programName;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    static QApplication* app = [] {
        auto* made = new QApplication(argc, argv);
        if (ownFonts && !QFontDatabase::families().contains("WenQuanYi Micro Hei Mono"))
            std::fprintf(stderr, "The tests draw with WenQuanYi Micro Hei, which is missing: "
                                 "bash scripts/setup.sh installs it.\n");
        return made;
    }();
    return *app;
}

// What one test run in a child of this test program gave.
struct ChildTestRun {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    std::string output;
};

// Runs one test of this program, disabled ones included, in a child with variables added to the
// environment: for what a program fixes when its application starts (platform, scale).
inline ChildTestRun RunTestInChild(const QString& test,
                                   const std::vector<std::pair<QString, QString>>& variables) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables) env.insert(name, value);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=" + test});
    ChildTestRun run;
    run.finished = child.waitForFinished(120000);
    run.status = child.exitStatus();
    run.exitCode = child.exitCode();
    run.output = child.readAll().toStdString();
    return run;
}
