#include "study/cli/output_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

std::string output_path_problem(const std::string& path)
{
    if (path.empty()) {
        return "the file name is empty";
    }
    const QFileInfo file(QString::fromStdString(path));
    if (file.isDir()) {
        return "'" + path + "' is a folder";
    }
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir()) {
        return "the folder '" + folder.filePath().toStdString() + "' does not exist";
    }
    if (!folder.isWritable()) {
        return "the folder '" + folder.filePath().toStdString() + "' is not writable";
    }
    if (file.exists() && !file.isWritable()) {
        return "'" + path + "' is not writable";
    }
    return {};
}

std::string write_output_file(const std::string& path, const QByteArray& bytes)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        return "cannot write '" + path + "': " + file.errorString().toStdString();
    }
    file.write(bytes);
    if (!file.commit()) {
        return "cannot write '" + path + "': " + file.errorString().toStdString();
    }
    return {};
}

std::string append_output_file(const std::string& path, const QByteArray& bytes)
{
    QByteArray content;
    QFile existing(QString::fromStdString(path));
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            return "cannot read '" + path + "' to append to it: " + existing.errorString().toStdString();
        }
        content = existing.readAll();
    }
    content.append(bytes);
    return write_output_file(path, content);
}
