#include "ui/window/my_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "model/parameter_edit.h"
#include "model/pid_controller.h"
#include "model/process_state.h"
#include "model/safe_convert.h"
#include "model/search_node_mesh.h"
#include "ui/texts/window_texts.h"
#include "ui/window/plot_surface.h"

namespace {
constexpr QSize design_client{1264, 681};
// The outer size is bounded to 1280 x 720 .. 3840 x 2160. The frame that the window
// manager adds is unknown until the window is mapped and differs between managers, so
// the bounds are applied to the client area with the frame of the system the window
// was designed on: 8 pixels at each side and a 31-pixel caption.
constexpr QSize design_frame{16, 39};
constexpr QSize minimum_outer{1280, 720};
constexpr QSize maximum_outer{3840, 2160};

}  // namespace

MyForm::MyForm() : layout_(design_client)
{
    resize(design_client);
    setMinimumSize(minimum_outer - design_frame);
    setMaximumSize(maximum_outer - design_frame);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect outer = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, design_client + design_frame,
                                                screen->availableGeometry());
        move(outer.topLeft());
    }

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

    ps.mouseX_G = truncate_to_uint32(pictureBox2->width() * ps.Marker);
    ps.mouseY_G = static_cast<uint32_t>(pictureBox2->height() / 2);
    finish_load_step(ps);

    timer1->setInterval(20);
    timer1->start();
}

QCheckBox* MyForm::flagBox(uint32_t bit) const
{
    switch (bit) {
    case Show_Err: return checkBox2;
    case Show_Ctrl: return checkBox3;
    case Show_Set: return checkBox4;
    case Show_Out: return checkBox8;
    case Mode_Q: return checkBox7;
    case Lang_Cn: return checkBox6;
    case Pid_On: return checkBox1;
    }
    return nullptr;
}

bool MyForm::Search_Node_Mesh()
{
    const bool ran = ::Search_Node_Mesh(process_state());
    if (ran) {
        button1->setEnabled(true);
    }
    return ran;
}

double MyForm::pid_Controller(double setPoint, double processValue, uint32_t& Sign)
{
    return ::pid_Controller(process_state(), setPoint, processValue, Sign);
}

bool MyForm::event(QEvent* event)
{
    // A child whose text changed asks for a new layout; labels and check boxes sized to
    // their text follow it.
    if (event->type() == QEvent::LayoutRequest) {
        fitControlsToText();
    }
    return QWidget::event(event);
}

void MyForm::showEvent(QShowEvent* event)
{
    // Delivered before the window is mapped, so the title and the check boxes are right
    // from the first frame on.
    MyForm_Load();
    QWidget::showEvent(event);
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
        floating->adjustSize();
    }
}
