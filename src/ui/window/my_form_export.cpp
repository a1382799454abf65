// The export button: one block of the current results appended to the file of the day.

#include <QMessageBox>
#include <QPushButton>

#include "persist/export_file.h"
#include "persist/local_clock.h"
#include "ui/texts/window_texts.h"
#include "ui/window/my_form.h"
#include "ui/window/window_state.h"

namespace dc::window {

using dc::texts::language_texts;
using dc::texts::LanguageTexts;

using dc::persist::append_export;
using dc::persist::current_local_time;
using dc::persist::ExportResult;

using dc::model::Lang_Cn;

namespace {
// A modal box with the text and an OK button only. An empty title would be replaced by
// the program's name, so the title is a single blank.
void show_message(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral(" "), text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();  // the event loop, and with it the timer, goes on meanwhile
}
}  // namespace

void MyForm::button1_Click()
{
    // Read once: the file name and the time stamp come from the same moment, so an export
    // at midnight cannot stamp a block with the next day's time.
    const std::tm now = local_clock ? local_clock() : current_local_time();
    const ExportResult result = append_export(process_state(), now);
    const LanguageTexts& texts = language_texts((process_state().Select_Graph & Lang_Cn) != 0);
    // A block that could not be written completely is reported like a file that could not be opened.
    show_message(this, result == ExportResult::Written ? texts.export_written : texts.export_failed);
    // Disabled only after a complete block; the next finished computation enables it again.
    if (result == ExportResult::Written) {
        button1->setEnabled(false);
    }
}

}  // namespace dc::window
