#pragma once
// The subcommands of diameter_study: each adds its options to the command line and runs
// once the line has been parsed.

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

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

// The whole program; returns the exit status.
int study_main(int argc, char** argv);
