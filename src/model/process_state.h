#pragma once
// The one record of the whole program: the operator's parameters, the values derived
// from them, the result arrays and the request flags through which the handlers, the
// timer tick and the computation talk to each other.

#include <cmath>
#include <cstdint>

namespace dc::model {

inline constexpr int Full_Scale = 4095;  // highest 12-bit code
inline constexpr int Array_Size = 4096;  // elements of every result array
inline constexpr double Pi = 3.141592653589793;
// Millimetre diameter to metre radius. The single-precision value of 0.0005 widened to
// double and the exact double are both used, each at fixed places; they decide where codes round.
inline constexpr double Radius_Factor_F = 0.0005000000237487257;
inline constexpr double Radius_Factor_D = 0.0005;

// Bits of Select_Graph (stored in "sys.ini", so the values are fixed).
inline constexpr uint32_t Show_Err = 1;
inline constexpr uint32_t Show_Ctrl = 2;
inline constexpr uint32_t Show_Set = 4;
inline constexpr uint32_t Show_Out = 8;
inline constexpr uint32_t Mode_Q = 64;
inline constexpr uint32_t Lang_Cn = 128;
inline constexpr uint32_t Pid_On = 256;

// Bits of i_mouse.
inline constexpr int32_t Mouse_Moved = 1;
inline constexpr int32_t Wheel_Turned = 2;
inline constexpr int32_t Lang_Changed = 4;
inline constexpr int32_t Calc_Done = 8;

struct ProcessState {
    // Persisted parameters, in the order of the settings file.
    uint32_t Select_Graph = 0;
    double D_Ext = 0;
    double D_Int = 0;
    double Speed_Max = 0;
    uint32_t Scale_M = 0;
    double D_Int_Err = 0;
    double Speed_Max_Err = 0;
    double Power_Q_Max_Err = 0;
    double P_Factor = 0;
    double I_Factor = 0;
    double D_Factor = 0;
    double Marker = 0;
    double Weigth = 0;
    double Density = 0;
    double pid_out_msk = 0;
    double sumError = 0;
    double D_Ext_Last = 0;

    // Snapshots taken when the settings file has been read.
    uint32_t Select_Graph_tmp = 0;
    double D_Ext_Tmp = 0;
    double D_Int_Tmp = 0;
    double Speed_Max_Tmp = 0;
    uint32_t Scale_M_Tmp = 0;
    double D_Int_Err_Tmp = 0;
    double Speed_Max_Err_Tmp = 0;
    double Power_Q_Max_Err_Tmp = 0;
    double P_Factor_Tmp = 0;
    double I_Factor_Tmp = 0;
    double D_Factor_Tmp = 0;
    double Marker_Tmp = 0;
    double Weigth_Tmp = 0;
    double Density_Tmp = 0;
    double pid_out_msk_Tmp = 0;
    double sumError_Tmp = 0;
    double D_Ext_Last_Tmp = 0;

    // Derived values.
    double Power_Q_Max = 0;  // m^3/min at code 4095
    uint32_t Mark = 0;       // operating point, code of the set variable
    int32_t Begin_Mark = 0;  // stable range
    int32_t End_Mark = 0;

    // Working values of the model and the controller.
    double Limit_Out = 0;
    double lastProcessValue = 0;
    double maxError = 0;
    double maxSumError = 0;
    double Koeff_0 = 0;
    double Koeff_1 = 0;
    double D_End = 0;
    double D_Int_Err_L = 0;
    double f1_Speed_Max = 0;
    double f1_Power_Q_Max = 0;
    double temp_1_pid = 0;
    double temp_2_pid = 0;
    double Free_Control = 0;

    // Result arrays.
    double data_Point_Kx_out[Array_Size] = {};
    double data_Point_Ky_out[Array_Size] = {};
    double data_Point_Out[Array_Size] = {};
    double data_Point_Control_Error[Array_Size] = {};
    double data_Point_Kz_out[Array_Size] = {};

    // Requests and view state.
    uint32_t Run_Calc = 0;
    bool Redraw_Sign = true;
    int32_t i_mouse = 0;
    uint32_t Sign_Move = 0;
    uint32_t mouseX_G = 0;
    uint32_t mouseY_G = 0;
    int32_t shift_x = 0;
    int32_t shift_y = 0;
    int32_t w2_tmp = 0;
    int32_t h2_tmp = 0;
    double max_n1 = 0, min_n1 = 0, n1_Scale = 0;
    bool n1_Sign = false;
    double max_n2 = 0, min_n2 = 0, n2_Scale = 0;
    bool n2_Sign = false;
    double max_n4 = 0, min_n4 = 0, n4_Scale = 0;
    bool n4_Sign = false;
    double max_n5 = 0, min_n5 = 0, n5_Scale = 0;
    bool n5_Sign = false;
    bool nUpDown2_Sign = false;
    bool nUpDown3_Sign = false;
};

// Round half up as the model does it everywhere: split x into its integer part n
// (toward zero) and fraction f; n + 1 when f >= 0.5, else n. NaN and infinities stay.
// The split is modf's: x - trunc(x) is exact, and where modf gives an infinity a zero
// fraction, here it is NaN; both fail the test. Inline, since every simulated step rounds.
inline double round_half_up(double x)
{
    const double n = std::trunc(x);
    const double f = x - n;
    return f >= 0.5 ? n + 1 : n;
}

// A code held in a double as the 12-bit unsigned code it stands for: values above
// 4095 and NaN become 4095. Never converts a double that is out of range.
uint32_t code_from_double(double x);

}  // namespace dc::model
