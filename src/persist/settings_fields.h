#pragma once
// The 17 persisted fields of ProcessState with their snapshots, in the order of "sys.ini",
// as the field table lists them.

#include "model/parameter_fields.h"
#include "model/process_state.h"

namespace dc::persist {

// Calls visit(field, snapshot) for each persisted field in file order, with references of
// the field's own type (uint32_t or double). State may be const.
template <typename State, typename Visit>
void visit_persisted_fields(State& s, Visit&& visit)
{
    for (const dc::model::FieldInfo& info : dc::model::persisted_fields()) {
        if (info.value != nullptr) {
            visit(s.*info.value, s.*info.snapshot);
        } else {
            visit(s.*info.code, s.*info.code_snapshot);
        }
    }
}

}  // namespace dc::persist
