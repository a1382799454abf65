// The window's side of the settings file: the load during construction, which writes
// the loaded values into the spin boxes like committed typed text, and the exit step
// at disposal.

#include <QLineEdit>
#include <QTimer>

#include "persist/settings_file.h"
#include "ui/format/box_texts.h"
#include "ui/window/decimal_spin_box.h"
#include "ui/window/my_form.h"
#include "ui/window/window_state.h"

namespace dc::window {

using dc::format::loaded_box_text;

using dc::persist::load_settings;
using dc::persist::save_settings_on_exit;
using dc::persist::SettingsLoadHooks;

using dc::model::Field;

namespace {
const QString settings_path = QStringLiteral("sys.ini");
}

void MyForm::runSettingsLoad()
{
    SettingsLoadHooks hooks;
    hooks.field_loaded = [this](Field field, double value) {
        if (DecimalSpinBox* box = fieldBox(field)) {
            // The box's handler may run, nested, before setText returns.
            box->setText(loaded_box_text(field, value, QLocale()));
        }
    };
    hooks.show_full_scale_output = [this](double output_m3_per_h) { showFullScaleOutput(output_m3_per_h); };
    load_settings(process_state(), settings_path, hooks);
}

MyForm::~MyForm()
{
    timer1->stop();
    save_settings_on_exit(process_state(), settings_path);
}

}  // namespace dc::window
