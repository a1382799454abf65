/*
 * Builds the controls on a window that is never shown here and joins them in a PlotWidgets view of
 * pointers, whose image callback keeps the last picture and counts deliveries. A test passes the
 * view to the code that writes controls, then reads the results from the struct's own members.
 * Free helpers supply the process state and a temporary locale.
 */
#pragma once
// The controls the redraw pass writes, made for a test, with the PlotWidgets view on them.

#include <memory>
#include <ostream>

#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QWidget>

#include "model/process_state.h"
#include "ui/plot/plot_widgets.h"

struct PlotTestWidgets {
    // Has to stay the first member: the controls below take its address as parent. Members are
    // destroyed in reverse order, so each control detaches itself before the window goes and is
    // not deleted a second time as its child.
    QWidget window;
    QLabel label5{"label5", &window}, label3{"label3", &window}, label7{"label7", &window},
        label15{"label15", &window}, label20{"label20", &window}, label22{"label22", &window};
    QLabel label16{"N:", &window}, label8{"Scale:", &window}, label19{"label19", &window},
        label17{"label17", &window}, label18{"label18", &window}, label21{"Noise:", &window};
    QPushButton button1{"File", &window};
    QCheckBox checkBox2{".Err", &window}, checkBox6{"En", &window}, checkBox8{".Out", &window},
        checkBox3{"V", &window}, checkBox4{"Q", &window};
    QLineEdit textBox1{&window}, textBox2{&window}, textBox4{&window}, textBox5{&window},
        textBox8{&window};
    PlotWidgets view;
    QImage shown;
    int images_shown = 0;

    PlotTestWidgets()
    {
        window.resize(1264, 681);
        // An explicit hide() makes isHidden() true, so a later show() on a label can be detected
        // even though the window stays off screen.
        for (QLabel* l : {&label5, &label3, &label7, &label15, &label20, &label22}) {
            l->hide();
        }
        // Filled by position, so this order must match the member order of PlotWidgets; two
        // swapped labels would still compile.
        view = PlotWidgets{
            [this](const QImage& image) {
                shown = image;
                ++images_shown;
            },
            &label5, &label3, &label7, &label15, &label20, &label22,
            &label16, &label8, &label19, &label17, &label18, &label21,
            &button1, &checkBox2, &checkBox6, &checkBox8, &checkBox3, &checkBox4,
            &textBox1, &textBox2, &textBox4, &textBox5, &textBox8,
        };
    }
};

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline QColor text_colour(const QWidget& w) { return w.palette().color(w.foregroundRole()); }

// A zero-filled state (but for Redraw_Sign) with the plot size and zoom set.
inline std::unique_ptr<ProcessState> make_state(int32_t width = 1237, int32_t height = 542,
                                                uint32_t zoom = 1)
{
    auto ps = std::make_unique<ProcessState>();
    ps->w2_tmp = width;
    ps->h2_tmp = height;
    ps->Scale_M = zoom;
    return ps;
}

// Makes a locale the current one for a scope, as the operator's settings would.
class ScopedLocale {
public:
    // The default-constructed QLocale copies the current default before the body replaces it, so
    // nested scopes unwind correctly.
    explicit ScopedLocale(const QLocale& locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(previous_); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale previous_;
};
