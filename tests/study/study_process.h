#pragma once
// Runs the built diameter_study in a folder, as a user would from a shell.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

struct StudyRun {
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

inline QProcess* start_study(const QStringList& arguments, const QString& folder)
{
    auto* process = new QProcess;
    process->setWorkingDirectory(folder);
    process->start(QStringLiteral(STUDY_BINARY), arguments);
    return process;
}

// Waits (generously: the sanitizer build is slow) and collects what the program wrote.
inline StudyRun finish_study(QProcess* process)
{
    StudyRun run;
    const bool finished = process->waitForFinished(10 * 60 * 1000);
    EXPECT_TRUE(finished) << "diameter_study did not finish";
    run.exit_code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    run.out = process->readAllStandardOutput();
    run.err = process->readAllStandardError();
    delete process;
    return run;
}

inline StudyRun run_study(const QStringList& arguments, const QString& folder)
{
    return finish_study(start_study(arguments, folder));
}
