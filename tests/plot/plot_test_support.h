#pragma once
// Shared by the plot tests: a state with a plot size, readable texts, a scoped locale.

#include <memory>
#include <ostream>

#include <QLocale>
#include <QString>

#include "model/process_state.h"

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// A zero-filled state (but for Redraw_Sign) with the plot size and zoom set.
inline std::unique_ptr<dc::model::ProcessState> make_state(int32_t width = 1237, int32_t height = 542,
                                                           uint32_t zoom = 1)
{
    auto ps = std::make_unique<dc::model::ProcessState>();
    ps->w2_tmp = width;
    ps->h2_tmp = height;
    ps->Scale_M = zoom;
    return ps;
}

// Makes a locale the current one for a scope, as the operator's settings would.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(previous_); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale previous_;
};
