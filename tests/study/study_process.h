#pragma once
// Runs the built diameter_study in a folder, as a user would from a shell.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// Processor seconds (user and system) that the process `pid` has used so far; 0 once it is
// gone. Signal tests send their signal once the child has done this much work.
inline double cpu_seconds(long long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t after_name = text.rfind(')');
    if (after_name == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(after_name + 2));
    std::string field;
    unsigned long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) {  // utime, stime
            ticks += std::stoul(field);
        }
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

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

// The V-actuated benchmark set with its display bits.
inline const QByteArray V_Set = "271\n3.6\n2\n250\n1\n2\n-3\n4\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n3.6\n";

// A fresh folder to run the program in.
class StudyProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const QString& name) const { return dir_.filePath(name); }
    QString folder() const { return dir_.path(); }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    StudyRun study(const QStringList& arguments) const { return run_study(arguments, folder()); }

private:
    QTemporaryDir dir_;
};

// Distinct colours: a blank or one-colour picture has one or two.
inline int colour_count(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            colours.insert(image.pixel(x, y));
        }
    }
    return static_cast<int>(colours.size());
}
