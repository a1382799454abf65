// The window's side of the redraw pass: the pass returns what is to be shown, and only
// this puts it into the controls. Sizes follow afterwards (fitControlsToText).

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/window/control_look.h"
#include "ui/plot/redraw_result.h"
#include "ui/window/my_form.h"
#include "ui/window/plot_surface.h"

namespace dc::window {

using dc::plot::ColouredText;
using dc::plot::FloatingLabel;
using dc::plot::ReadoutTexts;
using dc::plot::RedrawResult;
using dc::plot::SpanTexts;

namespace {

// A text without a colour leaves the label in the colour it had before, whether from its creation
// or from an earlier pass.
void show_text(QLabel* label, const ColouredText& text)
{
    label->setText(text.text);
    if (text.colour) {
        set_text_colour(label, *text.colour);
    }
}

}  // namespace

// Called by timer1_Tick, which runs fitControlsToText right afterwards because new texts may need
// other sizes.
void MyForm::showRedraw(const RedrawResult& result)
{
    // Without a readout the block is skipped, so these controls keep their last texts, and
    // floating labels hidden by a resize stay hidden until a pass brings one.
    if (const std::optional<ReadoutTexts>& r = result.readout) {
        // The pairs point into the result and are valid only during this call.
        const std::pair<QLabel*, const FloatingLabel*> floating[] = {
            {label5, &r->label5},   {label3, &r->label3},   {label7, &r->label7},
            {label15, &r->label15}, {label20, &r->label20}, {label22, &r->label22},
        };
        for (const auto& [label, shown] : floating) {
            // Moved and filled before it is shown, so it never appears at its old place with its
            // old text.
            label->move(shown->position);
            show_text(label, shown->text);
            label->show();
        }
        label16->setText(r->label16);
        label8->setText(r->label8);
        show_text(label17, r->label17);
        show_text(label18, r->label18);
        label21->setText(r->label21);
        button1->setText(r->button1);
        checkBox2->setText(r->checkBox2);
        checkBox6->setText(r->checkBox6);
        checkBox8->setText(r->checkBox8);
        checkBox3->setText(r->checkBox3);
        checkBox4->setText(r->checkBox4);
        if (r->textBox1) {
            textBox1->setText(*r->textBox1);
        }
    }
    label19->setText(result.label19);
    pictureBox2->setImage(result.image);
    const SpanTexts& spans = result.spans;
    textBox2->setText(spans.textBox2);
    textBox4->setText(spans.textBox4);
    textBox8->setText(spans.textBox8);
    // Comes after the readout, so when both carry a text for textBox1, this one stays.
    if (spans.textBox1) {
        textBox1->setText(*spans.textBox1);
    }
    textBox5->setText(spans.textBox5);
}

}  // namespace dc::window
