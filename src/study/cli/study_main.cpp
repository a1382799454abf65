/*
 * Runs the command line of diameter_study: one of six subcommands is chosen, its options are
 * parsed into a struct, and that struct goes to the command's function, whose result is returned
 * as the exit status. The order matters: the subcommands are registered first, then their help
 * texts are adjusted, a mistyped name is caught, and only then are the arguments parsed and the
 * command started. The option structs are local to study_main, because they are bound before
 * parsing and read after it. Help, version and argument errors return before any command runs.
 */
#include <cstdio>

#include "project_version.h"
#include "study/cli/commands.h"
#include "study/cli/metrics_text.h"

namespace {

// The string is static so that the returned pointer stays valid after the call; a local one would
// leave it dangling.
const char* version_text()
{
    static const std::string text = std::string("diameter_study ") + Project_Version;
    return text.c_str();
}

// A raw string, so the backslash at the end of a line in the tune example is shown to the reader
// and does not join the lines.
const char* const Examples = R"(
Every subcommand starts from a settings file as the window loads it (--ini, default sys.ini
in the current folder; a missing file gives the defaults of a first start). The file is never
written. --set FIELD=VALUE changes a field afterwards as if typed into the window.

Examples:
  diameter_study run --ini sys.ini --plot result.png
  diameter_study run --set P_Factor=35 --json
  diameter_study compare line3.ini line3-tuned.ini --plot compare.png
  diameter_study map --x P_Factor=0:200:41 --y I_Factor=0:1000:41 --csv map.csv --plot map.png
  diameter_study map --x P_Factor=0:200:41 --y I_Factor=0:1000:41 --shard 0/4 --csv part-0.csv
  diameter_study merge part-0.csv part-1.csv part-2.csv part-3.csv --csv map.csv
  diameter_study robust --margin D_Int_Err=2 --margin Speed_Max_Err=2 --margin Power_Q_Max_Err=2
  diameter_study tune --margin D_Int_Err=2 --margin Speed_Max_Err=2 --margin Power_Q_Max_Err=2 \
      --ini-out tuned.ini --plot tune.png

Outputs: FILE is replaced whole once complete; a FIFO or device (/dev/stdout, a pipe) is
written into; "-" is standard output for --csv.

Exit status: 0 done, 2 bad arguments or an output that cannot be written (the message names
the file and the cause; nothing is left half-written), 128 + the signal when stopped by
Ctrl-C (130), SIGHUP (129) or SIGTERM (143): a map writes the points done, robust the
plants done and tune the best gains found so far, each marked incomplete.
)";

// Value placeholders in --help that say what to type.
void name_value_types(CLI::App& command)
{
    // One list serves every subcommand; a name that a subcommand lacks simply finds no match. The
    // placeholder changes the help text, not how a value is parsed or checked. "files" has no
    // dashes because it is a positional argument.
    const std::pair<const char*, const char*> names[] = {{"--ini", "FILE"},
                                                         {"--set", "FIELD=VALUE"},
                                                         {"--export", "FILE"},
                                                         {"--ini-out", "FILE"},
                                                         {"--plot", "FILE"},
                                                         {"--csv", "FILE"},
                                                         {"--size", "WxH"},
                                                         {"--x", "FIELD=START:STOP:COUNT"},
                                                         {"--y", "FIELD=START:STOP:COUNT"},
                                                         {"--metric", "NAME"},
                                                         {"--shard", "K/N"},
                                                         {"--jobs", "N"},
                                                         {"files", "FILE"}};
    // This sees just the options that exist already, so it has to run after the command's options
    // have been added.
    for (CLI::Option* option : command.get_options()) {
        for (const auto& [name, type] : names) {
            if (option->check_name(name)) {
                option->type_name(type);
            }
        }
    }
}

}  // namespace

int study_main(int argc, char** argv)
{
    CLI::App app("diameter_study: batch studies of the diameter control on the model of the window",
                 "diameter_study");
    app.set_version_flag("--version", version_text());
    // Exactly one subcommand is required. The last line of this function relies on that.
    app.require_subcommand(1);
    app.footer(Examples);
    const std::string metric_footer = "\n" + metrics_help();

    // These must outlive both the parsing that fills them and the command that reads them, so they
    // are declared here and not inside the branches below.
    RunOptions run;
    CompareOptions compare;
    MapOptions map;
    MergeOptions merge;
    RobustOptions robust;
    TuneCommandOptions tune;
    CLI::App* run_app = add_run_command(app, run);
    CLI::App* compare_app = add_compare_command(app, compare);
    CLI::App* map_app = add_map_command(app, map);
    CLI::App* merge_app = add_merge_command(app, merge);
    CLI::App* robust_app = add_robust_command(app, robust);
    CLI::App* tune_app = add_tune_command(app, tune);
    for (CLI::App* command : {run_app, compare_app, map_app, merge_app, robust_app, tune_app}) {
        name_value_types(*command);
    }
    run_app->footer("\nExample:\n  diameter_study run --ini sys.ini --export out.txt --plot result.png\n" +
                    metric_footer);
    compare_app->footer(
        "\nExample:\n  diameter_study compare a.ini b.ini --set Marker=0.3 --plot compare.png\n" +
        metric_footer);
    map_app->footer(
        "\nExamples:\n"
        "  diameter_study map --x P_Factor=0:200:41 --y I_Factor=0:1000:41 --csv map.csv --plot map.png\n"
        "  diameter_study map --x Marker=0:1:101 --metric noise_at_mark --plot noise.png\n"
        "In the heat map, points whose operating point lies outside the stable range are red,\n"
        "undefined values grey; the base point is the circled cross.\n" +
        metric_footer);
    merge_app->footer("\nExample:\n  diameter_study merge part-*.csv --csv map.csv --plot map.png\n");
    robust_app->footer(
        "\nExamples:\n"
        "  diameter_study robust --margin D_Int_Err=2 --margin Speed_Max_Err=2 --margin Power_Q_Max_Err=2\n"
        "  diameter_study robust --margin Speed_Max_Err=5 --samples 200 --seed 7 --csv plants.csv "
        "--plot robust.png\n"
        "The worst case of a metric is its lowest value where higher is better (widths), its highest\n"
        "where lower is better (noise, deviations), the largest in size for the quantization error;\n"
        "a nan (no noise: the operating point saturates) is the worst there is. p5, p50 and p95 are\n"
        "nearest-rank percentiles, each a value one plant had.\n" +
        metric_footer);

    // A mistyped subcommand would otherwise only be reported as a missing one.
    const std::string first = argc > 1 ? argv[1] : "";
    // Only the first argument is looked at. "rnu" ends here with status 2, while "--help" and an
    // empty command line go on to the parser. A new subcommand must be added to this list and to
    // the message, or it is refused before it is parsed.
    if (!first.empty() && first[0] != '-' && first != "run" && first != "compare" && first != "map" &&
        first != "merge" && first != "robust" && first != "tune") {
        std::fprintf(stderr,
                     "diameter_study: unknown subcommand '%s'; use run, compare, map, merge, robust or tune "
                     "(see diameter_study --help)\n",
                     argv[1]);
        return 2;
    }
    try {
        // CLI11 reports help and version requests as exceptions derived from ParseError. Their
        // handlers must therefore come before the general one, or --help would end as an error
        // with status 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // `exit` prints the help text and gives the status for it, which is 0.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion&) {
        std::printf("%s\n", version_text());
        return 0;
    } catch (const CLI::ParseError& e) {
        // All parse errors get status 2, as the help text promises, in place of the library's own,
        // different codes.
        std::fprintf(stderr, "diameter_study: %s (see diameter_study --help)\n", e.what());
        return 2;
    }
    // A CLI11 app converts to true once its subcommand was given on the command line. As just one
    // can be, the order of these tests does not matter.
    if (*run_app) {
        return run_command(run);
    }
    if (*compare_app) {
        return compare_command(compare);
    }
    if (*map_app) {
        return map_command(map);
    }
    if (*robust_app) {
        return robust_command(robust);
    }
    if (*tune_app) {
        return tune_command(tune);
    }
    // merge needs no test, since it is the only subcommand left. A new one needs its own branch
    // above, otherwise it would run merge with empty options.
    return merge_command(merge);
}
