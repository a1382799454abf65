#pragma once
// An evaluator of design points on the fast computation, for the search's tests and
// benchmark and for any caller without a batch engine of its own.
//
// The fast computation lets one computation run at a time in the process (it shares its
// buffers between calls), so the points run one after another, each spread over
// `threads` threads; `workers` threads take the points as they come, which only changes
// the order in which they finish, never a result.

#include "tune/tune_search.h"

EvaluateBatch make_local_evaluator(unsigned workers, unsigned threads);
