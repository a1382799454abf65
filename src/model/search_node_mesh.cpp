#include "model/search_node_mesh.h"

bool Search_Node_Mesh(ProcessState& ps) { return Search_Node_Mesh_Reference(ps); }
