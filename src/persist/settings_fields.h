#pragma once
// The 17 persisted fields of ProcessState with their snapshots, in the order of "sys.ini".

#include "model/process_state.h"

inline constexpr int Settings_Field_Count = 17;

// Calls visit(field, snapshot) for each persisted field in file order. State may be const.
template <typename State, typename Visit>
void visit_persisted_fields(State& s, Visit&& visit)
{
    visit(s.Select_Graph, s.Select_Graph_tmp);
    visit(s.D_Ext, s.D_Ext_Tmp);
    visit(s.D_Int, s.D_Int_Tmp);
    visit(s.Speed_Max, s.Speed_Max_Tmp);
    visit(s.Scale_M, s.Scale_M_Tmp);
    visit(s.D_Int_Err, s.D_Int_Err_Tmp);
    visit(s.Speed_Max_Err, s.Speed_Max_Err_Tmp);
    visit(s.Power_Q_Max_Err, s.Power_Q_Max_Err_Tmp);
    visit(s.P_Factor, s.P_Factor_Tmp);
    visit(s.I_Factor, s.I_Factor_Tmp);
    visit(s.D_Factor, s.D_Factor_Tmp);
    visit(s.Marker, s.Marker_Tmp);
    visit(s.Weigth, s.Weigth_Tmp);
    visit(s.Density, s.Density_Tmp);
    visit(s.pid_out_msk, s.pid_out_msk_Tmp);
    visit(s.sumError, s.sumError_Tmp);
    visit(s.D_Ext_Last, s.D_Ext_Last_Tmp);
}
