#include "ui/window/my_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "model/parameter_edit.h"
#include "model/pid_controller.h"
#include "model/process_state.h"
#include "ui/plot/plot_image.h"
#include "model/search_node_mesh.h"
#include "ui/window/control_look.h"
#include "ui/texts/window_texts.h"
#include "ui/window/plot_surface.h"
#include "ui/window/window_placement.h"
#include "ui/window/window_state.h"

namespace dc::window {

using dc::plot::place_cursor_at_operating_point;

using dc::texts::mode_texts;

using dc::model::finish_load_step;
using dc::model::Lang_Cn;
using dc::model::Load_Step_Flag_Order;
using dc::model::Mode_Q;
using dc::model::Pid_On;
using dc::model::ProcessState;
using dc::model::Show_Ctrl;
using dc::model::Show_Err;
using dc::model::Show_Out;
using dc::model::Show_Set;

namespace {
constexpr QSize design_client{1264, 681};
// The outer size is bounded to 1280 x 720 .. 3840 x 2160, frame included. The frame that
// the window manager adds is known only once the window is on the screen; until then the
// frame of the system the window was designed on stands in: 8 pixels at each side and a
// 31-pixel caption.
constexpr QMargins design_frame{8, 31, 8, 8};
constexpr QSize minimum_outer{1280, 720};
constexpr QSize maximum_outer{3840, 2160};

}  // namespace

MyForm::MyForm() : layout_(design_client)
{
    followFrame(design_frame);

    InitializeComponent();
    runSettingsLoad();
}

void MyForm::MyForm_Load()
{
    if (loaded_) {
        return;
    }
    loaded_ = true;
    ProcessState& ps = process_state();

    setWindowTitle(QStringLiteral("Version_Software: ") + QStringLiteral("V_170723.01"));

    // Checking a box runs its handler exactly as a click would.
    for (const uint32_t bit : Load_Step_Flag_Order) {
        if (ps.Select_Graph & bit) {
            flagBox(bit)->setChecked(true);
        }
    }
    checkBox7->setText(mode_texts((ps.Select_Graph & Mode_Q) != 0).mode_box);

    place_cursor_at_operating_point(ps, pictureBox2->width(), pictureBox2->height());
    finish_load_step(ps);

    timer1->setInterval(20);
    timer1->start();
}

QCheckBox* MyForm::flagBox(uint32_t bit) const
{
    switch (bit) {
    case Show_Err:
        return checkBox2;
    case Show_Ctrl:
        return checkBox3;
    case Show_Set:
        return checkBox4;
    case Show_Out:
        return checkBox8;
    case Mode_Q:
        return checkBox7;
    case Lang_Cn:
        return checkBox6;
    case Pid_On:
        return checkBox1;
    }
    return nullptr;
}

bool MyForm::Search_Node_Mesh()
{
    const bool ran = dc::model::Search_Node_Mesh(process_state());
    if (ran) {
        button1->setEnabled(true);
    }
    return ran;
}

double MyForm::pid_Controller(double setPoint, double processValue, uint32_t& Sign)
{
    return dc::model::pid_Controller(process_state(), setPoint, processValue, Sign);
}

bool MyForm::event(QEvent* event)
{
    // A child whose text changed asks for a new layout; labels and check boxes sized to
    // their text follow it.
    if (event->type() == QEvent::LayoutRequest) {
        fitControlsToText();
    }
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        takeRealFrame();
    }
    return handled;
}

void MyForm::showEvent(QShowEvent* event)
{
    // Delivered before the window is mapped, so the title and the check boxes are right
    // from the first frame on.
    MyForm_Load();
    QWidget::showEvent(event);
    // The window manager's frame is known from the window's first exposure on; a frame
    // that comes later still shows in a move or resize. (Installing the filter again
    // replaces it.)
    if (QWindow* window = windowHandle()) {
        window->installEventFilter(this);
    }
}

bool MyForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        takeRealFrame();
    }
    return QWidget::eventFilter(watched, event);
}

void MyForm::takeRealFrame()
{
    const QWindow* window = windowHandle();
    if (window == nullptr || !window->isExposed()) {
        return;
    }
    const QMargins frame = window->frameMargins();
    if (frame != frame_) {
        followFrame(frame);
    }
}

void MyForm::followFrame(QMargins frame)
{
    // Once the operator has moved or sized the window, only the bounds follow the frame.
    const bool as_placed = !placed_ || (pos() == placed_at_ && size() == placed_size_);
    frame_ = frame;
    setMinimumSize(client_size_for(minimum_outer, frame));
    setMaximumSize(client_size_for(maximum_outer, frame));
    if (!as_placed) {
        return;
    }
    // The designed client size where the bounds allow it, so the window comes up at its
    // smallest outer size with the design frame.
    resize(design_client.expandedTo(minimumSize()).boundedTo(maximumSize()));
    placed_size_ = size();
    if (const QScreen* screen = this->screen()) {
        placed_at_ = outer_top_left(screen->availableGeometry(), size().grownBy(frame));
        move(placed_at_);
    }
    placed_ = true;
}

void MyForm::resizeEvent(QResizeEvent* event)
{
    layout_.apply(size());
    QWidget::resizeEvent(event);
}

void MyForm::fitControlsToText()
{
    layout_.apply(size());
    for (QLabel* floating : {label5, label3, label7, label15, label20, label22}) {
        fit_to_text(floating);
    }
}

}  // namespace dc::window
