#pragma once
// The subcommands of diameter_study, each run with its options as parsed and checked by the
// command line (command_line.cpp): the form of every value is checked there, what depends on
// several options or on the settings file here. Defaults are given where the options are
// declared.

#include <cstddef>
#include <string>
#include <vector>

#include "study/cli/design_arguments.h"

namespace dc::cli {

struct RunOptions {
    std::string ini;
    std::vector<std::string> sets;
    bool json = false;
    std::string export_file;
    std::string ini_out;
    std::string plot;
    std::string plot_window;
    bool whole_response = false;
    std::string size;      // "": Run_Figure_Size, Window_Picture_Size
    std::string response;  // the time response as a response file (the fit's record format)
};
inline constexpr const char* Run_Figure_Size = "1200x1000";
inline constexpr const char* Window_Picture_Size = "1237x542";  // the window's plot
int run_command(const RunOptions& options);

struct CompareOptions {
    std::vector<std::string> files;
    std::vector<std::string> sets;
    bool json = false;
    std::string plot;
    bool whole_response = false;
    std::string size;
};
int compare_command(const CompareOptions& options);

struct MapOptions {
    std::string ini;
    std::vector<std::string> sets;
    std::string x;
    std::string y;
    std::string csv;
    std::string plot;
    std::string metric;
    std::string shard;
    std::string size;
    unsigned jobs = 0;
};
int map_command(const MapOptions& options);

struct MergeOptions {
    std::vector<std::string> files;
    std::string csv;
    std::string plot;
    std::string metric;
    std::string size;
};
int merge_command(const MergeOptions& options);

struct RobustOptions {
    std::string ini;
    std::vector<std::string> sets;
    DesignArguments design;
    ResponseArguments response;
    bool json = false;
    std::string csv;
    std::string plot;
    std::string size;
    unsigned jobs = 0;
};
int robust_command(const RobustOptions& options);

// (TuneOptions is the search's own.)
struct TuneCommandOptions {
    std::string ini;
    std::vector<std::string> sets;
    std::vector<std::string> free;
    std::string structure;  // "": --free decides; else excludes --free
    DesignArguments design;
    ResponseArguments response;
    RequirementArguments requirements;
    size_t budget = 0;
    double time_limit = 0;
    std::string ini_out;
    bool json = false;
    std::string csv;
    std::string plot;
    bool whole_response = false;
    std::string size;
    unsigned jobs = 0;
};
int tune_command(const TuneCommandOptions& options);

struct ReportOptions {
    std::string ini;
    std::vector<std::string> sets;
    std::string out;
    bool robust = false;
    DesignArguments design;
    bool map = false;
    std::string x;
    std::string y;
    std::string metric;
    std::vector<std::string> compare;
    bool whole_response = false;
    unsigned jobs = 0;
};
int report_command(const ReportOptions& options);
// (FitOptions is the fit's own.)
struct FitCommandOptions {
    std::string ini;
    std::vector<std::string> sets;
    std::vector<std::string> records;  // response files or the window's export files
    std::vector<size_t> blocks;        // per export file among the records, in order
    std::vector<std::string> free;     // deviation names
    std::vector<std::string> hold;     // deviation names, or "none"; empty: the default
    bool no_codes = false;
    size_t budget = 0;
    double time_limit = 0;
    std::string ini_out;
    bool json = false;
    std::string plot;
    std::string size;
    unsigned jobs = 0;
};
int fit_command(const FitCommandOptions& options);

// The options of every subcommand, filled in by the parse; the subcommand that ran leaves its
// exit status.
struct StudyOptions {
    RunOptions run;
    CompareOptions compare;
    MapOptions map;
    MergeOptions merge;
    RobustOptions robust;
    TuneCommandOptions tune;
    ReportOptions report;
    FitCommandOptions fit;
    int exit_status = 0;
};

// The whole program; returns the exit status.
int study_main(int argc, char** argv);

}  // namespace dc::cli
