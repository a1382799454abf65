#pragma once
// Where the study's outputs go and how. A regular file (or a new one) is written beside its
// place and renamed over it once complete, so it appears whole or not at all. A FIFO, a
// character device or a socket is written into as it is: never replaced, never read, so
// `--csv /dev/stdout`, `--plot /dev/null` and a pipe work. "-" is standard output. Every
// write, flush and close is checked; a failure is one message naming the file and the cause.

#include <QByteArray>

#include <span>
#include <string>
#include <string_view>

namespace dc::cli {

// Call once at start: a file size limit (SIGXFSZ) and a reader that went away (SIGPIPE)
// make a write fail with its cause instead of ending the program without a word.
void ignore_output_signals();

// "" when `path` can be written: "-", a stream, or a file whose folder exists and is
// writable. Checked before any computation, so that a long map does not fail at its end.
std::string output_path_problem(const std::string& path);

// Whether `path` names a FIFO, a character device or a socket now.
bool is_stream_output(const std::string& path);

// Whether `path` names a regular file now (which can be read back without blocking).
bool is_regular_output(const std::string& path);

// Writes `bytes` to `path` as the kind of target asks. Returns "" or
// "cannot write 'PATH': CAUSE"; a regular file that was there then keeps its old bytes.
std::string write_output_file(const std::string& path, const QByteArray& bytes);
// The same with the bytes given in parts, written one after another (a large output is never
// joined into one copy).
std::string write_output_parts(const std::string& path, std::span<const std::string_view> bytes);

// Appends `bytes` as one block, by the rule the window's "File" button follows (created
// when missing, cut back on a failure, never mixed with a block another writer appends).
std::string append_output_file(const std::string& path, const QByteArray& bytes);

// Writes `text` on standard output and flushes it: "" or "cannot write standard output: CAUSE".
std::string write_standard_output(std::string_view text);
std::string write_standard_output(std::span<const std::string_view> parts);

}  // namespace dc::cli
