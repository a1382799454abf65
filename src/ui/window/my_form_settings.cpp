// The window's side of the settings file: the load during construction, which writes
// the loaded values into the spin boxes like committed typed text, and the exit step
// at disposal.

#include <QLineEdit>
#include <QTimer>

#include "model/process_state.h"
#include "persist/settings_file.h"
#include "ui/format/number_format.h"
#include "ui/window/decimal_spin_box.h"
#include "ui/window/my_form.h"

namespace {
const QString settings_path = QStringLiteral("sys.ini");
}

DecimalSpinBox* MyForm::settingsBox(SettingsBox box) const
{
    switch (box) {
    case SettingsBox::numericUpDown3: return numericUpDown3;
    case SettingsBox::numericUpDown2: return numericUpDown2;
    case SettingsBox::numericUpDown1: return numericUpDown1;
    case SettingsBox::numericUpDown4: return numericUpDown4;
    case SettingsBox::numericUpDown7: return numericUpDown7;
    case SettingsBox::numericUpDown6: return numericUpDown6;
    case SettingsBox::numericUpDown8: return numericUpDown8;
    case SettingsBox::numericUpDown9: return numericUpDown9;
    case SettingsBox::numericUpDown10: return numericUpDown10;
    case SettingsBox::numericUpDown11: return numericUpDown11;
    case SettingsBox::numericUpDown12: return numericUpDown12;
    }
    return nullptr;
}

void MyForm::runSettingsLoad()
{
    SettingsLoadHooks hooks;
    hooks.write_box = [this](SettingsBox box, double value, const char* format_text) {
        // The box's handler may run, nested, before setText returns.
        settingsBox(box)->setText(formatNumber(QString::fromLatin1(format_text), value));
    };
    hooks.show_full_scale_output = [this](double output_m3_per_h) { showFullScaleOutput(output_m3_per_h); };
    load_settings(process_state(), settings_path, hooks);
}

MyForm::~MyForm()
{
    timer1->stop();
    save_settings_on_exit(process_state(), settings_path);
}
