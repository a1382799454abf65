// InitializeComponent: every control with its properties at the design client size of
// 1264 x 681. Initial values are set before any handler is attached, so creating the
// controls runs no handler.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "model/parameter_fields.h"
#include "ui/window/control_look.h"
#include "ui/texts/window_texts.h"
#include "ui/window/decimal_spin_box.h"
#include "ui/window/my_form.h"
#include "ui/plot/named_colours.h"
#include "ui/window/plot_surface.h"
#include "ui/window/raising_button.h"
#include "ui/window/text_first_check_box.h"
#include "ui/window/window_fonts.h"

namespace dc::window {

namespace named_colour = dc::plot::named_colour;

using dc::texts::fixed_texts;
using dc::texts::language_texts;

using dc::format::BoxValue;
using dc::format::DecimalValue;

using dc::model::BoxLimits;
using dc::model::Field;
using dc::model::field_info;

namespace {

// Text fields that show results, on the control face colour.
void setControlFace(QWidget* w)
{
    // The palette is copied, changed in one role and set back whole, so the other roles keep their
    // values. Base is the role a line edit paints its background with.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    w->setPalette(p);
}

// A row names its control by a pointer to member, so the table needs no form to exist:
// createSpinBoxes stores the new box through it and fieldBox reads it back.
struct SpinBoxDesign {
    DecimalSpinBox* MyForm::*member;
    Field field;  // decimals, step, range and initial value come from the field's box
    QRect rect;
    bool gain;  // the three gain boxes use the smaller face
};

// Keep each field in one row only, since fieldBox returns the first match. Rectangles are x, y,
// width, height: {98, 12, 102, 50} covers x 98 to 199 and y 12 to 61.
const SpinBoxDesign spin_boxes[] = {
    {&MyForm::numericUpDown3, Field::D_Ext, {98, 12, 102, 50}, false},
    {&MyForm::numericUpDown2, Field::D_Int, {98, 71, 102, 50}, false},
    {&MyForm::numericUpDown4, Field::D_Int_Err, {206, 71, 95, 50}, false},
    {&MyForm::numericUpDown11, Field::Weigth, {350, 12, 119, 50}, false},
    {&MyForm::numericUpDown12, Field::Density, {350, 71, 119, 50}, false},
    {&MyForm::numericUpDown1, Field::Speed_Max, {623, 71, 98, 50}, false},
    {&MyForm::numericUpDown6, Field::Power_Q_Max_Err, {727, 12, 95, 50}, false},
    {&MyForm::numericUpDown7, Field::Speed_Max_Err, {727, 71, 95, 50}, false},
    {&MyForm::numericUpDown8, Field::P_Factor, {897, 12, 75, 35}, true},
    {&MyForm::numericUpDown9, Field::I_Factor, {897, 49, 75, 35}, true},
    {&MyForm::numericUpDown10, Field::D_Factor, {906, 86, 66, 35}, true},
};

struct CheckBoxDesign {
    // The base class, so that the member can also hold the TextFirstCheckBox made for the curve
    // column.
    QCheckBox* MyForm::*member;
    const char* text;
    const QColor* colour;  // nullptr: the default text colour
    QRect rect;
    // Decides three things in createCheckBoxes: the class of the box, its font and the side it is
    // anchored to.
    bool curve_column;
};

// Colours are held by address and read only when the boxes are created, so the table does not
// depend on when the named colours get their values.
const CheckBoxDesign check_boxes[] = {
    {&MyForm::checkBox6, "En", nullptr, {986, 13, 50, 24}, false},
    {&MyForm::checkBox7, "V", nullptr, {986, 39, 40, 24}, false},
    {&MyForm::checkBox1, "+L_Err", nullptr, {986, 65, 82, 24}, false},
    {&MyForm::checkBox2, ".Err", &named_colour::Red, {1044, 13, 69, 26}, true},
    {&MyForm::checkBox4, "Q", &named_colour::DarkRed, {1074, 39, 39, 26}, true},
    {&MyForm::checkBox3, "V", &named_colour::ForestGreen, {1074, 65, 39, 26}, true},
    {&MyForm::checkBox8, ".Out", &named_colour::Blue, {1044, 92, 69, 26}, true},
};

// Only what differs between the four fields; x, width, height and font are the same for all and
// stand in createTextFields.
struct ResultFieldDesign {
    QLineEdit* MyForm::*member;
    const QColor* colour;
    int y;
};

// The step from row to row equals the field height of 26, so the fields stack without a gap: 13 +
// 26 = 39, 39 + 26 = 65, 65 + 26 = 91. Each has the colour of the curve check box to its left.
const ResultFieldDesign curve_fields[] = {
    {&MyForm::textBox2, &named_colour::Red, 13},
    {&MyForm::textBox8, &named_colour::DarkRed, 39},
    {&MyForm::textBox4, &named_colour::ForestGreen, 65},
    {&MyForm::textBox5, &named_colour::Blue, 91},
};

struct LabelDesign {
    QLabel* MyForm::*member;
    // A QString, unlike the text in the other tables, because two captions come from the text
    // tables instead of a literal.
    QString text;
    const char* family;
    double points;
    bool bold;
    QRect rect;
    unsigned anchors;
};

// The captions that the readout rewrites start as the text table has them.
const QString scale_caption = fixed_texts().scale_at_creation;
// Both captions must stay above caption_labels: objects of one source file are initialised in the
// order of their definitions, and the table copies these strings. The argument false selects the
// texts used while Lang_Cn is clear.
const QString noise_caption = language_texts(false).noise_caption;

const LabelDesign caption_labels[] = {
    {&MyForm::label4, "D,mm:", "Consolas", 20.25, false, {12, 24, 89, 32}, AnchorTopLeft},
    {&MyForm::label2, "d,mm:", "Consolas", 20.25, false, {12, 82, 89, 32}, AnchorTopLeft},
    {&MyForm::label9, "%", "Consolas", 20.25, false, {301, 82, 29, 32}, AnchorTopLeft},
    {&MyForm::label24, "kg/h", "Consolas", 20.25, false, {475, 9, 74, 32}, AnchorTopLeft},
    {&MyForm::label25, "g/sm^3", "Consolas", 20.25, false, {475, 66, 104, 32}, AnchorTopLeft},
    {&MyForm::label6, "m^3/h:", "Consolas", 20.25, false, {496, 34, 104, 32}, AnchorTopLeft},
    {&MyForm::label1, "m/min:", "Consolas", 20.25, false, {519, 92, 104, 32}, AnchorTopLeft},
    {&MyForm::label11, "%", "Consolas", 20.25, false, {822, 24, 29, 32}, AnchorTopLeft},
    {&MyForm::label10, "%", "Consolas", 20.25, false, {822, 82, 29, 32}, AnchorTopLeft},
    {&MyForm::label12, "Kp:", "Arial Narrow", 18, false, {855, 14, 42, 29}, AnchorTopLeft},
    {&MyForm::label13, "Ki:", "Arial Narrow", 18, false, {861, 51, 35, 29}, AnchorTopLeft},
    {&MyForm::label14, "Kd:", "Arial Narrow", 18, false, {861, 87, 42, 29}, AnchorTopLeft},
    {&MyForm::label16, "N:", "Consolas", 14.25, true, {14, 643, 30, 22}, AnchorBottomLeft},
    {&MyForm::label8, scale_caption, "Consolas", 14.25, true, {112, 643, 70, 22}, AnchorBottomLeft},
    {&MyForm::label19, "label19", "Consolas", 14.25, true, {239, 643, 80, 22}, AnchorBottomLeft},
    {&MyForm::label17, "label17", "Consolas", 14.25, true, {480, 643, 80, 22}, AnchorBottomLeft},
    {&MyForm::label18, "label18", "Consolas", 14.25, true, {700, 643, 80, 22}, AnchorBottomLeft},
    {&MyForm::label21, noise_caption, "Consolas", 14.25, true, {1049, 643, 70, 22}, AnchorBottomRight},
};

// Holds a point and no rectangle, because the size comes from fit_to_text.
struct FloatingLabelDesign {
    QLabel* MyForm::*member;
    const char* text;
    const QColor* colour;  // nullptr: the default text colour
    QPoint position;
};

// The texts and positions are placeholders: the labels are created hidden, and showRedraw moves
// and fills each one before it shows it.
const FloatingLabelDesign floating_labels[] = {
    {&MyForm::label5, "label5", &named_colour::Red, {130, 255}},
    {&MyForm::label3, "label3", &named_colour::DarkRed, {130, 277}},
    {&MyForm::label7, "label7", &named_colour::ForestGreen, {130, 299}},
    {&MyForm::label15, "label15", &named_colour::Blue, {130, 321}},
    {&MyForm::label20, "label20", &named_colour::Salmon, {130, 343}},
    {&MyForm::label22, "label22", nullptr, {130, 365}},
};

}  // namespace

void MyForm::InitializeComponent()
{
    // Comes before the create steps because they ask for fonts by family name.
    install_font_substitutes();
    setWindowTitle(QStringLiteral("Main"));

    // Created first, so that every other control, the status row and the floating
    // labels included, lies in front of it.
    createOtherControls();
    createSpinBoxes();
    createCheckBoxes();
    createTextFields();
    createLabels();

    // Only prepared here, not started. At 200 ms a computation, which runs at the second tick
    // after its request, begins about 200 to 400 ms after the last change.
    timer1 = new QTimer(this);
    timer1->setInterval(200);

    // These three steps need every control to exist: the tab order walks the children of the form,
    // the layout places what the create steps have added to it, and the connections use the member
    // pointers.
    arrangeTabOrder();
    layout_.apply(size());
    attachHandlers();
}

void MyForm::createSpinBoxes()
{
    for (const SpinBoxDesign& d : spin_boxes) {
        // The box limits are dereferenced without a test, so a field may stand in spin_boxes only
        // if its field_info has a box.
        const BoxLimits& design = *field_info(d.field).box;
        // The form is the parent and deletes the box; the member set below is a plain pointer that
        // owns nothing.
        auto* box =
            new DecimalSpinBox(BoxValue::limits_of(design), DecimalValue::from_ascii(design.initial), this);
        box->setFont(d.gain ? window_font("Arial", 18, true) : window_font("Arial Narrow", 27.75, true));
        this->*d.member = box;
        layout_.add(box, d.rect, AnchorTopLeft);
    }
}

// Usable only after createSpinBoxes, which fills the members. A field without a row in the table
// gives nullptr, and runSettingsLoad relies on that to pass over loaded fields that have no box.
DecimalSpinBox* MyForm::fieldBox(Field field) const
{
    for (const SpinBoxDesign& d : spin_boxes) {
        if (d.field == field) {
            return this->*d.member;
        }
    }
    return nullptr;
}

void MyForm::createCheckBoxes()
{
    for (const CheckBoxDesign& d : check_boxes) {
        QCheckBox* box = nullptr;
        if (d.curve_column) {
            box = new TextFirstCheckBox(QString::fromUtf8(d.text), this);
            box->setFont(window_font("Consolas", 14.25, true));
        } else {
            box = new QCheckBox(QString::fromUtf8(d.text), this);
            box->setFont(window_font("Microsoft Sans Serif", 12, true));
        }
        if (d.colour != nullptr) {
            set_text_colour(box, *d.colour);
        }
        this->*d.member = box;
        // The curve column is anchored to the right like the result fields beside it. Its design
        // rectangles all end at x 1113 (1044 + 69 and 1074 + 39), six pixels before the fields at
        // 1119.
        layout_.add(box, d.rect, d.curve_column ? AnchorTopRight : AnchorTopLeft, Sizing::ToText);
    }
}

void MyForm::createTextFields()
{
    for (const ResultFieldDesign& d : curve_fields) {
        auto* field = new QLineEdit(this);
        field->setReadOnly(true);
        field->setFont(window_font("Microsoft Sans Serif", 12, true));
        field->setAlignment(Qt::AlignCenter);
        set_text_colour(field, *d.colour);
        setControlFace(field);
        this->*d.member = field;
        // The right edge is 1119 + 130 = 1249, the same as that of the plot, which leaves 15
        // pixels to the design width of 1264.
        layout_.add(field, QRect(1119, d.y, 130, 26), AnchorTopRight);
    }

    textBox3 = new QLineEdit(this);
    textBox3->setReadOnly(true);
    textBox3->setFont(window_font("Arial Narrow", 27.75, true));
    textBox3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setControlFace(textBox3);
    // Ends at 603 + 118 = 721, flush with the Speed_Max box below it (623 + 98). Its text comes
    // from showFullScaleOutput.
    layout_.add(textBox3, QRect(603, 12, 118, 50), AnchorTopLeft);

    // Editable, although nothing reads what is typed; the readout overwrites it.
    textBox1 = new QLineEdit(this);
    textBox1->setFont(window_font("Microsoft Sans Serif", 12, true));
    textBox1->setAlignment(Qt::AlignCenter);
    setControlFace(textBox1);
    layout_.add(textBox1, QRect(1119, 641, 130, 26), AnchorBottomRight);
}

void MyForm::createLabels()
{
    for (const LabelDesign& d : caption_labels) {
        auto* label = new QLabel(d.text, this);
        label->setFont(window_font(d.family, d.points, d.bold));
        this->*d.member = label;
        layout_.add(label, d.rect, d.anchors, Sizing::ToText);
    }
    // The noise caption alone is opaque.
    set_text_colour(label21, named_colour::Black);
    // A label paints no background of its own by default. The bottom captions lie over the plot,
    // which reaches down to 127 + 542 = 669, so without this the curves would show through.
    label21->setAutoFillBackground(true);

    // Placed by the cursor readout, so the layout does not hold them.
    for (const FloatingLabelDesign& d : floating_labels) {
        auto* label = new QLabel(QString::fromUtf8(d.text), this);
        label->setFont(window_font("Consolas", 14.25, true));
        if (d.colour != nullptr) {
            set_text_colour(label, *d.colour);
        }
        label->move(d.position);
        // After setFont, because the room a text takes depends on its font.
        fit_to_text(label);
        // An explicit hide is needed: a child that was never hidden appears together with its
        // window.
        label->hide();
        this->*d.member = label;
    }
    // The label floats over the plot and has no curve colour, so the fill keeps its text readable
    // on top of the drawing.
    label22->setAutoFillBackground(true);
}

void MyForm::createOtherControls()
{
    // Its size is free to change with the window; timer1_Tick compares width and height with the
    // last ones seen and redraws on a difference.
    pictureBox2 = new PlotSurface(this);
    layout_.add(pictureBox2, QRect(12, 127, 1237, 542), AnchorAll);

    button1 = new RaisingButton(language_texts(false).export_button, this);
    button1->setFont(window_font("Microsoft Sans Serif", 12, true));
    set_text_colour(button1, named_colour::Green);
    layout_.add(button1, QRect(206, 12, 95, 50), AnchorTopLeft);

    // The busy bar: red text on red, a solid bar.
    label23 = new QLabel(QStringLiteral("button23"), this);
    set_text_colour(label23, named_colour::Red);
    // Copied after set_text_colour, so that setPalette below does not bring back an older state.
    QPalette p = label23->palette();
    p.setColor(QPalette::Window, named_colour::Red);
    label23->setPalette(p);
    label23->setAutoFillBackground(true);
    // Not hidden here. timer1_Tick shows the bar while a request counts down and hides it at the
    // end of each tick that does not return early.
    layout_.add(label23, QRect(336, 12, 8, 109), AnchorTopLeft);
}

void MyForm::arrangeTabOrder()
{
    // Only these four are reached with Tab; every other control takes the focus only
    // when clicked.
    QWidget* const tab_stops[] = {checkBox1, numericUpDown11, numericUpDown12, textBox3};
    // Direct children only, so the inner parts of composite controls keep their own policy.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Controls that refuse the focus, such as plain labels, must stay that way; ClickFocus
        // would let a click take the focus to them.
        if (child->focusPolicy() != Qt::NoFocus) {
            child->setFocusPolicy(Qt::ClickFocus);
        }
    }
    // Must follow the loop above, which sets these four to ClickFocus as well. StrongFocus accepts
    // both Tab and click.
    for (QWidget* w : tab_stops) {
        w->setFocusPolicy(Qt::StrongFocus);
    }
    // Each call puts its second control right after its first, so the pairs have to be linked from
    // the front of the chain to its end.
    QWidget::setTabOrder(checkBox1, numericUpDown11);
    QWidget::setTabOrder(numericUpDown11, numericUpDown12);
    QWidget::setTabOrder(numericUpDown12, textBox3);
}

void MyForm::attachHandlers()
{
    connect(timer1, &QTimer::timeout, this, &MyForm::timer1_Tick);
    connect(button1, &QPushButton::clicked, this, &MyForm::button1_Click);
    connect(pictureBox2, &PlotSurface::mouseDown, this, &MyForm::pictureBox2_MouseDown);
    connect(pictureBox2, &PlotSurface::mouseMoved, this, &MyForm::pictureBox2_MouseMove);
    connect(pictureBox2, &PlotSurface::wheelTurned, this, &MyForm::pictureBox2_Mouse_Wheel);

    // The form and its controls live in one thread, so a handler runs inside the call that changes
    // the value. applyDiameterValue needs this: it clears its echo sign right after setText, and a
    // queued call would arrive too late to be recognised as the echo.
    connect(numericUpDown1, &DecimalSpinBox::valueChanged, this, &MyForm::numericUpDown1_ValueChanged);
    connect(numericUpDown2, &DecimalSpinBox::valueChanged, this, &MyForm::numericUpDown2_ValueChanged);
    connect(numericUpDown3, &DecimalSpinBox::valueChanged, this, &MyForm::numericUpDown3_ValueChanged);
    connect(numericUpDown4, &DecimalSpinBox::valueChanged, this, &MyForm::numericUpDown4_ValueChanged);
    connect(numericUpDown6, &DecimalSpinBox::valueChanged, this, &MyForm::numericUpDown6_ValueChanged);
    connect(numericUpDown7, &DecimalSpinBox::valueChanged, this, &MyForm::numericUpDown7_ValueChanged);
    connect(numericUpDown8, &DecimalSpinBox::valueChanged, this, &MyForm::numericUpDown8_ValueChanged_1);
    connect(numericUpDown9, &DecimalSpinBox::valueChanged, this, &MyForm::numericUpDown9_ValueChanged_1);
    connect(numericUpDown10, &DecimalSpinBox::valueChanged, this, &MyForm::numericUpDown10_ValueChanged_1);
    connect(numericUpDown11, &DecimalSpinBox::valueChanged, this, &MyForm::numericUpDown11_ValueChanged);
    connect(numericUpDown12, &DecimalSpinBox::valueChanged, this, &MyForm::numericUpDown12_ValueChanged);

    // Unlike clicked, toggled also reports a change made by code, so the flags in the process
    // state follow the box either way.
    connect(checkBox1, &QCheckBox::toggled, this, &MyForm::checkBox1_CheckedChanged);
    connect(checkBox2, &QCheckBox::toggled, this, &MyForm::checkBox2_CheckedChanged);
    connect(checkBox3, &QCheckBox::toggled, this, &MyForm::checkBox3_CheckedChanged);
    connect(checkBox4, &QCheckBox::toggled, this, &MyForm::checkBox4_CheckedChanged);
    connect(checkBox6, &QCheckBox::toggled, this, &MyForm::checkBox6_CheckedChanged);
    connect(checkBox7, &QCheckBox::toggled, this, &MyForm::checkBox7_CheckedChanged);
    connect(checkBox8, &QCheckBox::toggled, this, &MyForm::checkBox8_CheckedChanged);
}

}  // namespace dc::window
