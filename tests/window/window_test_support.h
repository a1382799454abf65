#pragma once
// The fixture of the window tests: the real MyForm, built in a fresh temporary working
// folder, with a fresh process state and an English locale.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <initializer_list>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "support/file_size_limit.h"
#include "ui/window/decimal_spin_box.h"
#include "ui/window/my_form.h"
#include "ui/window/window_state.h"

#include <QLineEdit>

// The text editor inside a spin box, where the operator types.
inline QLineEdit* editor_of(const dc::window::DecimalSpinBox* box) { return box->findChild<QLineEdit*>(); }

// The one process-wide state back to its start values (large: built on the heap).
inline void reset_process_state()
{
    dc::window::process_state() = *std::make_unique<dc::model::ProcessState>();
}

inline void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return file.readAll();
}

// The file of the defaults, one value per line with LF.
inline std::vector<std::string> default_settings()
{
    return {"0", "3.6", "2", "1", "1", "0", "0", "0", "20", "100", "10", "0.5", "0", "0", "0", "0", "3.6"};
}

inline QByteArray settings_text(const std::vector<std::string>& values)
{
    QByteArray text;
    for (const std::string& v : values) {
        text.append(v.data(), static_cast<qsizetype>(v.size())).append('\n');
    }
    return text;
}

// The defaults with some lines replaced, by 1-based line number.
inline QByteArray settings_with(std::initializer_list<std::pair<int, const char*>> replaced)
{
    std::vector<std::string> values = default_settings();
    for (const auto& [line, text] : replaced) {
        values.at(static_cast<size_t>(line - 1)) = text;
    }
    return settings_text(values);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previous_folder_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        reset_process_state();
    }

    void TearDown() override
    {
        form.reset();
        QDir::setCurrent(previous_folder_);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        reset_process_state();
    }

    QString settingsPath() const { return dir_.filePath(QStringLiteral("sys.ini")); }
    void writeSettings(const QByteArray& text) { write_bytes(settingsPath(), text); }
    QByteArray settingsFile() const { return read_bytes(settingsPath()); }

    dc::window::MyForm& makeForm()
    {
        form = std::make_unique<dc::window::MyForm>();
        return *form;
    }
    // Disposal: runs the exit step.
    void closeForm() { form.reset(); }

    std::unique_ptr<dc::window::MyForm> form;

private:
    QTemporaryDir dir_;
    QString previous_folder_;
};
