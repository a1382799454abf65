#include "ui/window/my_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>


#include "model/pid_controller.h"
#include "model/process_state.h"
#include "model/search_node_mesh.h"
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

// A double that is not a number or beyond the type's range converts to 0 or the limit:
// the conversion itself must stay defined.
uint32_t truncate_to_unsigned(double x)
{
    if (!(x >= 0)) {
        return 0;
    }
    if (x >= 4294967295.0) {
        return 4294967295u;
    }
    return static_cast<uint32_t>(x);
}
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
    connectPlotWidgets();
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
    if (ps.Select_Graph & Show_Err) {
        checkBox2->setChecked(true);
    }
    if (ps.Select_Graph & Show_Ctrl) {
        checkBox3->setChecked(true);
    }
    if (ps.Select_Graph & Show_Set) {
        checkBox4->setChecked(true);
    }
    if (ps.Select_Graph & Show_Out) {
        checkBox8->setChecked(true);
    }
    if (ps.Select_Graph & Mode_Q) {
        checkBox7->setText(QStringLiteral("Q"));
        checkBox7->setChecked(true);
    } else {
        checkBox7->setText(QStringLiteral("V"));
    }
    if (ps.Select_Graph & Lang_Cn) {
        checkBox6->setChecked(true);
    }
    if (ps.Select_Graph & Pid_On) {
        checkBox1->setChecked(true);
    }

    ps.mouseX_G = truncate_to_unsigned(pictureBox2->width() * ps.Marker);
    ps.mouseY_G = static_cast<uint32_t>(pictureBox2->height() / 2);
    ps.Mark = code_from_double(round_half_up(ps.Marker * Full_Scale));
    // The display boxes above raised a redraw; left pending, it would drop the first
    // computation.
    ps.Redraw_Sign = false;
    ps.Run_Calc = 3;

    timer1->setInterval(20);
    timer1->start();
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
