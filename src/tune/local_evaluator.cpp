/*
 * Computes a batch of settings on several threads that share one counter. Each worker takes the
 * next index, computes that point in its own scratch state and stores the metrics at the same
 * index, so results keep the order asked.
 */
#include "tune/local_evaluator.h"

#include <atomic>
#include <memory>
#include <thread>

#include "model/fast_sweep.h"

namespace {

void compute_one(const ProcessState& base, const PointSettings& settings, ProcessState& scratch, unsigned threads)
{
    // The whole state is copied because scratch is reused: nothing of the previous point may
    // remain.
    scratch = base;
    apply_point_settings(scratch, settings);
    scratch.Redraw_Sign = false;  // a pending redraw would refuse the computation
    Search_Node_Mesh_Fast(scratch, threads);
}

}  // namespace

EvaluateBatch make_local_evaluator(unsigned workers, unsigned threads)
{
    workers = std::max(1u, workers);
    threads = std::max(1u, threads);
    return [workers, threads](const ProcessState& base, const std::vector<PointSettings>& points) {
        std::vector<PointMetrics> metrics(points.size());
        std::atomic<size_t> next{0};
        auto work = [&] {
            auto scratch = std::make_unique<ProcessState>();
            for (size_t i; (i = next.fetch_add(1)) < points.size();) {
                compute_one(base, points[i], *scratch, threads);
                metrics[i] = point_metrics(*scratch);
            }
        };
        std::vector<std::thread> helpers;
        // The calling thread is a worker too, so 4 workers and 2 points start only one helper.
        for (unsigned w = 1; w < workers && w < points.size(); ++w) {
            helpers.emplace_back(work);
        }
        work();
        for (std::thread& t : helpers) {
            t.join();
        }
        return metrics;
    };
}
