// The study's core without the command line: metrics of a result, field values and grids,
// the batch engine, and the joining of map CSVs.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>

#include "model/parameter_edit.h"
#include "study/batch_engine.h"
#include "study/field_values.h"
#include "study/grid.h"
#include "study/map_csv.h"
#include "study/metrics.h"

using dc::study::apply_field_value;
using dc::study::Axis;
using dc::study::BatchEngine;
using dc::study::compute_metrics;
using dc::study::Grid;
using dc::study::map_csv_head;
using dc::study::map_csv_incomplete_line;
using dc::study::map_csv_row;
using dc::study::MapCsvContent;
using dc::study::MapCsvHeader;
using dc::study::Max_Workers;
using dc::study::merge_map_csvs;
using dc::study::Metric;
using dc::study::Metrics;
using dc::study::parse_axis;
using dc::study::parse_field_value;
using dc::study::parse_shard;
using dc::study::read_map_csv;
using dc::study::Shard;

using dc::model::Array_Size;
using dc::model::Field;
using dc::model::field_info;
using dc::model::Minimum_Diameter_Gap;
using dc::model::Mode_Q;
using dc::model::Pid_On;
using dc::model::ProcessState;
using dc::model::Show_Out;

namespace {

// A finished result: D_Ext 3.6, noise 0.001 everywhere, a flat response on D_Ext.
std::unique_ptr<ProcessState> flat_result()
{
    auto ps = std::make_unique<ProcessState>();
    ps->D_Ext = 3.6;
    ps->Mark = 2048;
    ps->Begin_Mark = 0;
    ps->End_Mark = 4095;
    // Fills element 0 too, with the same 0.001 and 3.6. Tests that care about the carried start
    // overwrite it, because the metrics treat that element apart.
    for (int i = 0; i < Array_Size; ++i) {
        ps->data_Point_Control_Error[i] = 0.001;
        ps->data_Point_Kz_out[i] = 3.6;
    }
    return ps;
}

TEST(StudyMetrics, StableRangeSaturationAndNoise)
{
    auto ps = flat_result();
    // -1 marks a saturated point. These 20 elements and element 4000 below give the 21 expected as
    // saturated_count.
    for (int k = 1; k <= 20; ++k) {
        ps->data_Point_Control_Error[k] = -1;
    }
    ps->data_Point_Control_Error[4000] = -1;
    // A peak inside the range set below. It must show up in max_noise_in_range, while
    // noise_at_mark still reads 0.001 at element 2048.
    ps->data_Point_Control_Error[3000] = 0.25;
    // The range is set by hand because compute_metrics takes it from Begin_Mark and End_Mark. Both
    // ends belong to it: 3999 - 21 + 1 = 3979 points, and Mark 2048 lies inside.
    ps->Begin_Mark = 21;
    ps->End_Mark = 3999;
    Metrics m = compute_metrics(*ps);
    EXPECT_EQ(m[Metric::stable_width], 3979);
    EXPECT_EQ(m[Metric::saturated_count], 21);
    EXPECT_EQ(m[Metric::mark_in_range], 1);
    EXPECT_EQ(m[Metric::noise_at_mark], 0.001);
    EXPECT_EQ(m[Metric::max_noise_in_range], 0.25);
    // The end is given as a percentage of the last index, 4095, so 3999 gives about 97.66. The
    // comparison allows for rounding in the division.
    EXPECT_DOUBLE_EQ(m[Metric::stable_end_pct], 3999.0 / 4095 * 100);

    // No stable range: width 0, nothing to take a largest noise of; a saturated mark has no noise.
    ps->Begin_Mark = 2049;
    // With the begin one past the end, the inclusive width is 2048 - 2049 + 1 = 0, and mark 2048
    // falls outside the range.
    ps->End_Mark = 2048;
    ps->data_Point_Control_Error[2048] = -1;
    m = compute_metrics(*ps);
    EXPECT_EQ(m[Metric::stable_width], 0);
    EXPECT_EQ(m[Metric::mark_in_range], 0);
    EXPECT_TRUE(std::isnan(m[Metric::noise_at_mark]));
    EXPECT_TRUE(std::isnan(m[Metric::max_noise_in_range]));

    // Mark 0: element 0 holds the start diameter, not a noise.
    ps->Mark = 0;
    // Element 0 still holds an ordinary looking 0.001 here, so the NaN has to follow from the
    // index and not from the stored value.
    EXPECT_TRUE(std::isnan(compute_metrics(*ps)[Metric::noise_at_mark]));
}

// A stable range from 0: its largest noise is taken from element 1 on, element 0 holding the
// carried last diameter (D_Ext_Last), as a computation leaves it.
TEST(StudyMetrics, LargestNoiseOfARangeFromZeroLeavesTheStartDiameterOut)
{
    auto ps = flat_result();
    // 3.6 is far above the 0.001 elsewhere, so a scan that began at element 0 would return 3.6 as
    // the largest noise.
    ps->data_Point_Control_Error[0] = 3.6;
    // Guards the premise: if flat_result began its range later, element 0 would be skipped anyway
    // and the test would prove nothing.
    ASSERT_EQ(ps->Begin_Mark, 0);
    EXPECT_EQ(compute_metrics(*ps)[Metric::max_noise_in_range], 0.001);
}

TEST(StudyMetrics, TimeResponseDeviationAndSettling)
{
    auto ps = flat_result();
    ps->data_Point_Kz_out[0] = 9.0;  // the carried start is not part of the response
    ps->data_Point_Kz_out[1] = 3.5;
    ps->data_Point_Kz_out[40] = 3.6 + 0.037;  // just outside 1% of 3.6
    ps->data_Point_Kz_out[41] = 3.6 - 0.035;  // inside
    Metrics m = compute_metrics(*ps);
    // The largest distance from 3.6 is at element 1, |3.5 - 3.6| = 0.1. Counting element 0 would
    // give 5.4. The tolerance is needed because 3.6 - 3.5 is not exact in binary.
    EXPECT_NEAR(m[Metric::max_deviation], 0.1, 1e-12);
    // The band is 0.036 wide on either side of 3.6. Element 40 is off by 0.037 and is the last one
    // outside, so the response counts as settled from 41 on.
    EXPECT_EQ(m[Metric::settling_step], 41);

    ps->data_Point_Kz_out[4095] = 3.7;  // ends outside the band: never settled
    m = compute_metrics(*ps);
    EXPECT_TRUE(std::isnan(m[Metric::settling_step]));
    EXPECT_EQ(m[Metric::final_diameter], 3.7);

    // Comparisons with NaN are false, so a plain running maximum would step over this element and
    // still report 0.1. The metric has to turn NaN instead.
    ps->data_Point_Kz_out[7] = NAN;  // a response that is not a number has no bound
    EXPECT_TRUE(std::isnan(compute_metrics(*ps)[Metric::max_deviation]));
}

TEST(StudyFieldValues, AcceptedAndRejectedTexts)
{
    // `value` is compared for accepted texts only; rejected rows carry 0 as a filler.
    struct Case {
        Field field;
        const char* text;
        bool accepted;
        double value;
    };
    // Pairs around the limits pin the range, such as 4999 against 4999.5 for P_Factor. The others
    // pin the syntax: no exponent, decimal comma, leading space or empty text, and no fraction for
    // Select_Graph.
    const Case cases[] = {
        {Field::P_Factor, "35", true, 35},
        {Field::P_Factor, "4999", true, 4999},
        {Field::P_Factor, "4999.5", false, 0},
        {Field::P_Factor, "-1", false, 0},
        {Field::D_Ext, ".5", true, 0.5},
        {Field::D_Ext, "0.05", false, 0},
        {Field::D_Ext, "1e1", false, 0},
        {Field::D_Ext, "3,6", false, 0},
        {Field::D_Ext, "", false, 0},
        {Field::D_Ext, " 3", false, 0},
        {Field::Select_Graph, "320", true, 320},
        {Field::Select_Graph, "1.5", false, 0},
        {Field::Scale_M, "0", false, 0},
        {Field::Marker, "1.01", false, 0},
        {Field::sumError, "-12345.5", true, -12345.5},
        {Field::pid_out_msk, "-4096", false, 0},
    };
    for (const Case& c : cases) {
        const auto result = parse_field_value(c.field, c.text);
        // ASSERT rather than EXPECT, because the std::get calls below throw when the variant holds
        // the other alternative.
        ASSERT_EQ(std::holds_alternative<double>(result), c.accepted)
            << field_info(c.field).name << " " << c.text;
        if (c.accepted) {
            EXPECT_EQ(std::get<double>(result), c.value);
        } else {
            // The message names the field and the accepted range.
            EXPECT_NE(std::get<std::string>(result).find(field_info(c.field).name), std::string::npos);
            EXPECT_NE(std::get<std::string>(result).find(" to "), std::string::npos);
        }
    }
}

TEST(StudyFieldValues, AppliedWithTheWindowsRules)
{
    auto ps = std::make_unique<ProcessState>();
    ps->D_Ext = 3.6;
    ps->D_Int = 2;
    ps->Weigth = 100;
    ps->Density = 1.25;
    // Non-zero carried state, so that the last checks can tell a clearing from a value that was
    // never set.
    ps->sumError = 5;
    ps->pid_out_msk = 7;
    ps->Select_Graph = Pid_On | 512;

    apply_field_value(*ps, Field::D_Int, 3.6);  // the gap rule lowers the inner diameter
    // 3.6 would make the inner diameter equal to D_Ext. D_Int gives way and D_Ext stays as it is.
    EXPECT_EQ(ps->D_Int, 3.6 - Minimum_Diameter_Gap);
    apply_field_value(*ps, Field::Density, 2.5);  // the output follows Weigth and Density
    // Written as 100 / 2500 / 60, about 0.00067. The exact comparison depends on the same order of
    // operations as in the code under test.
    EXPECT_EQ(ps->Power_Q_Max, 100 / (2.5 * 1000) / 60);
    apply_field_value(*ps, Field::Marker, 0.25);
    // Marker is a fraction and Mark an index: 0.25 becomes 1024, a quarter of 4096.
    EXPECT_EQ(ps->Mark, 1024u);

    // A display bit asks for a redraw, which would refuse the computation: the override drops it.
    apply_field_value(*ps, Field::Select_Graph, Pid_On | Show_Out | 512);
    EXPECT_FALSE(ps->Redraw_Sign);
    // Show_Out is the one bit that changed and the mode stayed the same, so the carried sum must
    // survive.
    EXPECT_EQ(ps->sumError, 5);
    // The mode switch clears the carried controller state, as its check box does.
    apply_field_value(*ps, Field::Select_Graph, Pid_On | Mode_Q);
    EXPECT_EQ(ps->Select_Graph, Pid_On | Mode_Q);
    EXPECT_EQ(ps->sumError, 0);
    EXPECT_EQ(ps->pid_out_msk, 0);
}

TEST(StudyGrid, AxesAndPoints)
{
    // Both ends are included, so 11 values from 0 to 1 lie (1 - 0) / (11 - 1) = 0.1 apart.
    auto axis = std::get<Axis>(parse_axis("Marker=0:1:11"));
    EXPECT_EQ(axis.field, Field::Marker);
    ASSERT_EQ(axis.values.size(), 11u);
    EXPECT_EQ(axis.values[1], 0.1);  // tidied, not 0.1 + a last-bit error
    // In doubles 3 * 0.1 is 0.30000000000000004, so this exact comparison fails if the tidying is
    // lost.
    EXPECT_EQ(axis.values[3], 0.3);
    EXPECT_EQ(axis.values[10], 1.0);
    // An axis may run downwards.
    EXPECT_EQ(std::get<Axis>(parse_axis("P_Factor=200:0:3")).values, (std::vector<double>{200, 100, 0}));

    Grid grid;
    grid.axes.push_back(std::get<Axis>(parse_axis("P_Factor=0:10:3")));
    grid.axes.push_back(std::get<Axis>(parse_axis("I_Factor=1:2:2")));
    EXPECT_EQ(grid.point_count(), 6u);
    // With three x values, index 4 = 1 + 1 * 3 is the second P_Factor value, 5, and the second
    // I_Factor value, 2.
    EXPECT_EQ(grid.point_values(4), (std::vector<double>{5, 2}));  // x runs first
    EXPECT_EQ(grid.index_of({5, 2}), 4u);
    EXPECT_EQ(grid.index_of({5, 3}), std::nullopt);

    // Covers a missing range, an unknown name, too few and too many parts, a count of 1, a value
    // out of range, texts that are not numbers, and equal ends. Scale_M=1:3:5 would need steps of
    // 0.5.
    const char* rejected[] = {"P_Factor",       "Kp=0:1:2",          "P_Factor=0:1",   "P_Factor=0:1:2:3",
                              "P_Factor=0:1:1", "P_Factor=0:5000:3", "P_Factor=a:1:2", "P_Factor=1:1:5",
                              "Scale_M=1:3:5",  "P_Factor=0:1:x"};
    for (const char* axis_text : rejected) {
        const auto result = parse_axis(axis_text);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << axis_text;
        EXPECT_NE(std::get<std::string>(result).find(axis_text), std::string::npos)
            << std::get<std::string>(result);
    }
}

TEST(StudyGrid, ShardsCoverEveryPointOnce)
{
    // A multiset keeps duplicates, so a point handed to two shards would show as well as one left
    // out.
    std::multiset<size_t> seen;
    for (size_t k = 0; k < 3; ++k) {
        for (const size_t i : Shard{k, 3}.indexes(10)) {
            seen.insert(i);
        }
    }
    EXPECT_EQ(seen, (std::multiset<size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Shard k of n takes every n-th point starting at k. Shard numbers count from 0, which is why
    // 3/3 is refused below.
    EXPECT_EQ((Shard{1, 3}.indexes(10)), (std::vector<size_t>{1, 4, 7}));
    for (const char* bad : {"3/3", "1", "a/2", "0/0", "-1/2", "1/2/3"}) {
        EXPECT_TRUE(std::holds_alternative<std::string>(parse_shard(bad))) << bad;
    }
}

TEST(StudyBatchEngine, EveryTaskOnceOnItsWorkersAcrossRuns)
{
    BatchEngine engine(3);
    for (int run = 0; run < 3; ++run) {  // the same workers serve every run
        // Atomic because tasks may run on several threads at once. The task captures this vector
        // by reference, so run must not return before its last task has ended.
        std::vector<std::atomic<int>> calls(50);
        const size_t done = engine.run(50, [&](size_t i, ProcessState& scratch) {
            scratch.P_Factor = static_cast<double>(i);
            calls[i].fetch_add(1);
        });
        EXPECT_EQ(done, 50u);
        for (const auto& c : calls) {
            EXPECT_EQ(c.load(), 1);
        }
    }
}

TEST(StudyBatchEngine, CreatesWorkersOnlyForTheTasksARunHas)
{
    // Each task records the state it ran on: distinct states are distinct workers.
    BatchEngine engine(Max_Workers);
    EXPECT_EQ(engine.workers(), 0u);
    auto states_used = [&](size_t count) {
        std::mutex mutex;
        std::set<const ProcessState*> states;
        std::vector<std::atomic<int>> calls(count);
        EXPECT_EQ(engine.run(count,
                             [&](size_t i, ProcessState& scratch) {
                                 calls[i].fetch_add(1);
                                 // The workers share the set, and std::set does not allow
                                 // concurrent inserts.
                                 const std::lock_guard<std::mutex> lock(mutex);
                                 states.insert(&scratch);
                             }),
                  count);
        for (const auto& c : calls) {
            EXPECT_EQ(c.load(), 1);
        }
        return states.size();
    };
    // An upper bound, not an equality: a quick worker may take several tasks before another gets
    // one. The worker count below is exact.
    EXPECT_LE(states_used(3), 3u);
    EXPECT_EQ(engine.workers(), 3u);
    EXPECT_EQ(states_used(0), 0u);
    EXPECT_EQ(engine.workers(), 3u);
    // A larger run adds workers, which join the ones there are; a smaller one keeps them.
    EXPECT_LE(states_used(7), 7u);
    EXPECT_EQ(engine.workers(), 7u);
    EXPECT_LE(states_used(2), 7u);
    EXPECT_EQ(engine.workers(), 7u);
}

TEST(StudyBatchEngine, StopsStartingTasksOnceAsked)
{
    BatchEngine engine(2);
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};
    const size_t done = engine.run(
        1000,
        [&](size_t, ProcessState&) {
            // fetch_add returns the value before the addition, so 10 is seen by the eleventh task,
            // and by that one alone.
            if (started.fetch_add(1) == 10) {
                stop.store(true);
            }
        },
        &stop);
    // Eleven tasks had started when the flag was set, and the other worker may have begun a few
    // more. Started tasks are finished and counted, hence the equality with `started` below.
    EXPECT_GE(done, 11u);
    EXPECT_LT(done, 1000u);
    EXPECT_EQ(done, static_cast<size_t>(started.load()));
}

// Shard files as a map writes them; rows carry a fake metric block.
std::string shard_csv(size_t k, size_t n, const std::string& base = "0 1 2")
{
    Grid grid;
    grid.axes.push_back(std::get<Axis>(parse_axis("P_Factor=0:4:5")));
    MapCsvHeader header{{"P_Factor=0:4:5"}, base, true, Shard{k, n}};
    std::string text = map_csv_head(header, grid);
    // Of the five points, shard 0/2 writes 0, 2 and 4, and shard 1/2 writes 1 and 3.
    for (const size_t i : header.shard.indexes(grid.point_count())) {
        Metrics m;
        m.values.fill(static_cast<double>(i) / 3);
        text += map_csv_row(grid.point_values(i), m);
    }
    return text;
}

TEST(StudyMapCsv, MergeJoinsShardsInPointOrder)
{
    // The shards are passed in reverse, so the point order checked below cannot come from the
    // order of the files.
    const auto merged = merge_map_csvs({{"b", shard_csv(1, 2)}, {"a", shard_csv(0, 2)}});
    ASSERT_EQ(merged.index(), 0u) << std::get<1>(merged);
    const std::string& text = std::get<0>(merged);
    // The joined text is a whole map, so it must not carry a shard line any more.
    EXPECT_EQ(text.find("# shard"), std::string::npos);
    const auto content = std::get<MapCsvContent>(read_map_csv(text));
    ASSERT_EQ(content.rows.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(content.rows[i].first, i);
    }
}

TEST(StudyMapCsv, MergeRefusesWhatIsNotOneWholeMap)
{
    std::string incomplete = shard_csv(1, 2);
    // Placed just before the column names, so the mark stands in the head and the rows stay
    // intact.
    incomplete.insert(incomplete.find("P_Factor,"), map_csv_incomplete_line(1, 2));
    std::string cut = shard_csv(1, 2);
    // Drops the final newline, as in a file whose last row was not written out.
    cut.pop_back();
    // Point 1 moved from shard 1 into shard 0: every point once, but one in the wrong file.
    std::string own = shard_csv(0, 2);
    std::string lacking = shard_csv(1, 2);
    // Finds the column line, then the newline that ends it. The row after it is the first of shard
    // 1/2, point 1.
    const size_t first_row = lacking.find('\n', lacking.find("P_Factor,")) + 1;
    const size_t row_end = lacking.find('\n', first_row) + 1;
    own += lacking.substr(first_row, row_end - first_row);
    lacking.erase(first_row, row_end - first_row);
    // Pairs a fragment the message must contain with the files, as name and content. In the "not a
    // shard" case, 13 is the length of the removed shard line including its newline.
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> cases = {
        {"missing", {{"a", shard_csv(0, 2)}}},
        {"given twice", {{"a", shard_csv(0, 2)}, {"b", shard_csv(0, 2)}}},
        {"incomplete", {{"a", shard_csv(0, 2)}, {"b", incomplete}}},
        {"differs", {{"a", shard_csv(0, 2)}, {"b", shard_csv(1, 2, "9 9 9")}}},
        {"not a shard", {{"a", shard_csv(0, 1).replace(shard_csv(0, 1).find("# shard: 0/1\n"), 13, "")}}},
        {"line end", {{"a", shard_csv(0, 2)}, {"b", cut}}},
        {"not its shard's", {{"a", own}, {"b", lacking}}},
    };
    for (const auto& [fault, files] : cases) {
        const auto merged = merge_map_csvs(files);
        // Index 1 is the message and index 0 the joined text, so this must hold before std::get<1>
        // is used.
        ASSERT_EQ(merged.index(), 1u) << fault;
        EXPECT_NE(std::get<1>(merged).find(fault), std::string::npos) << std::get<1>(merged);
    }
}

}  // namespace
