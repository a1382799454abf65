#pragma once
// Every file the study writes appears whole or not at all: it is written beside its place
// and renamed over it once complete.

#include <QByteArray>

#include <string>

// "" when `path` can be written: its folder exists and is writable and it is not a folder.
// Checked before any computation, so that a long map does not fail at its end.
std::string output_path_problem(const std::string& path);

// Writes `bytes` to `path` atomically. Returns "" or what failed.
std::string write_output_file(const std::string& path, const QByteArray& bytes);

// Appends `bytes` to `path` (created when missing) by writing the whole new content
// atomically, so that an interrupted write leaves the old file.
std::string append_output_file(const std::string& path, const QByteArray& bytes);
