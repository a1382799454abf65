#pragma once
// Small helpers shared by the persistence tests.

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QString>

#include <sys/resource.h>

#include <clocale>
#include <csignal>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/process_state.h"
#include "support/file_size_limit.h"
#include "persist/settings_fields.h"

// ProcessState is large: never on the stack.
inline std::unique_ptr<dc::model::ProcessState> fresh_state()
{
    return std::make_unique<dc::model::ProcessState>();
}

inline void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write test file");
    }
}

inline QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return file.readAll();
}

// One value per line, LF after each.
inline QByteArray lines(std::initializer_list<const char*> values)
{
    QByteArray text;
    for (const char* value : values) {
        text.append(value).append('\n');
    }
    return text;
}

// The 17 persisted fields (or their snapshots) in file order, as doubles.
inline std::vector<double> persisted_values(const dc::model::ProcessState& s)
{
    std::vector<double> values;
    dc::persist::visit_persisted_fields(
        s, [&values](const auto& field, const auto&) { values.push_back(static_cast<double>(field)); });
    return values;
}

inline std::vector<double> persisted_snapshots(const dc::model::ProcessState& s)
{
    std::vector<double> values;
    dc::persist::visit_persisted_fields(
        s, [&values](const auto&, const auto& snapshot) { values.push_back(static_cast<double>(snapshot)); });
    return values;
}

// What a field holds after the load when the reader left it at 0: the clamps of 0.
inline const std::vector<double>& clamped_zeros()
{
    static const std::vector<double> values{0, 0.1, 0, 0.1, 1, 0, 0, 0, 0, 0, 0, 0, 0.01, 0.01, 0, 0, 0};
    return values;
}

// Switches Qt's and, where the locale is installed, the C library's locale to German
// for the life of the object.
class GermanLocale {
public:
    GermanLocale()
    {
        saved_c_locale_ = std::setlocale(LC_ALL, nullptr);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                c_locale_switched_ = true;
                break;
            }
        }
    }
    ~GermanLocale()
    {
        std::setlocale(LC_ALL, saved_c_locale_.c_str());
        QLocale::setDefault(saved_qt_locale_);
    }
    bool c_locale_switched() const { return c_locale_switched_; }

private:
    std::string saved_c_locale_;
    QLocale saved_qt_locale_;
    bool c_locale_switched_ = false;
};
