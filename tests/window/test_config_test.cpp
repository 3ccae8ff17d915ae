// The tests run in a config folder of their own: the history that the window's file dialogs
// keep as they go, with the tests' temporary folders in it, stays out of the config folder of
// whoever runs the tests.
#include "window_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TestConfig, FileDialogHistoryStaysOutOfTheUsersConfigFolder) {
    TestApplication();
    const QString users = QDir::home().filePath(".config/QtProject.conf");
    const bool existed = QFileInfo::exists(users);
    const QByteArray before = ReadAll(users);
    // Where Qt keeps the file dialogs' history.
    const QString history = QSettings(QSettings::UserScope, "QtProject").fileName();
    EXPECT_NE(QFileInfo(history).absoluteFilePath(), QFileInfo(users).absoluteFilePath());

    TempFolder folder;
    const QString visited = QString::fromStdString(folder.Path().string());
    {
        // As the window makes its Open and Save dialogs; its history is written as it goes.
        QFileDialog dialog(nullptr, {}, visited);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setDirectory(visited);
    }
    EXPECT_EQ(QFileInfo::exists(users), existed);
    EXPECT_FALSE(ReadAll(users).contains(visited.toUtf8()));
    EXPECT_EQ(ReadAll(users), before);
}

} // namespace
