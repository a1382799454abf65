#pragma once
// The subcommands of diameter_study: each adds its options to the command line and runs
// once the line has been parsed.

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "study/cli/design_arguments.h"

struct RunOptions {
    std::string ini = "sys.ini";
    std::vector<std::string> sets;
    bool json = false;
    std::string export_file;
    std::string ini_out;
    std::string plot;
    std::string size = "1237x542";
};
CLI::App* add_run_command(CLI::App& app, RunOptions& options);
int run_command(const RunOptions& options);

struct CompareOptions {
    std::vector<std::string> files;
    std::vector<std::string> sets;
    bool json = false;
    std::string plot;
    std::string size = "1200x900";
};
CLI::App* add_compare_command(CLI::App& app, CompareOptions& options);
int compare_command(const CompareOptions& options);

struct MapOptions {
    std::string ini = "sys.ini";
    std::vector<std::string> sets;
    std::string x;
    std::string y;
    std::string csv;
    std::string plot;
    std::string metric = "stable_width";
    std::string shard;
    std::string size = "1000x800";
    unsigned jobs = 0;
};
CLI::App* add_map_command(CLI::App& app, MapOptions& options);
int map_command(const MapOptions& options);

struct MergeOptions {
    std::vector<std::string> files;
    std::string csv;
    std::string plot;
    std::string metric = "stable_width";
    std::string size = "1000x800";
};
CLI::App* add_merge_command(CLI::App& app, MergeOptions& options);
int merge_command(const MergeOptions& options);

struct RobustOptions {
    std::string ini = "sys.ini";
    std::vector<std::string> sets;
    DesignArguments design;
    ResponseArguments response;
    bool json = false;
    std::string csv;
    std::string plot;
    std::string size = "1200x600";
    unsigned jobs = 0;
};
CLI::App* add_robust_command(CLI::App& app, RobustOptions& options);
int robust_command(const RobustOptions& options);

// (TuneOptions is the search's own.)
struct TuneCommandOptions {
    std::string ini = "sys.ini";
    std::vector<std::string> sets;
    std::vector<std::string> free;  // empty: all three, or those of --structure
    std::string structure;          // "": PID unless --free says otherwise
    DesignArguments design;
    ResponseArguments response;
    std::string offset_tol;     // "": one code step at each plant
    std::string settle;         // "": Default_Settle_Steps
    std::string max_overshoot;  // "": none
    std::string rank_by = "stable_width";
    std::string budget;
    double time_limit = 0;
    std::string ini_out;
    bool json = false;
    std::string csv;
    std::string plot;
    std::string size = "1200x900";
    unsigned jobs = 0;
};
CLI::App* add_tune_command(CLI::App& app, TuneCommandOptions& options);
int tune_command(const TuneCommandOptions& options);

// The whole program; returns the exit status.
int study_main(int argc, char** argv);
