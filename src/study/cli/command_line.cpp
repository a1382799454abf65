// The command line of diameter_study, declared once: every subcommand and option with its
// default, placeholder, check and help. The one file that compiles CLI11.

#include "study/cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <limits>

#include "project_version.h"
#include "study/batch_engine.h"
#include "study/cli/command_common.h"
#include "study/cli/metrics_text.h"
#include "study/cli/picture_style.h"
#include "study/cli/pictures.h"
#include "study/cli/wrapped_text.h"
#include "study/field_values.h"
#include "study/fit/response_fit.h"
#include "study/grid.h"
#include "study/metrics.h"
#include "study/tune/tune_search.h"

namespace dc::cli {

using dc::fit::Default_Fit_Budget;
using dc::fit::Deviation_Fields;

using dc::tune::Default_Design_Seed;
using dc::tune::Default_Tune_Budget;
using dc::tune::Max_Tune_Budget;
using dc::tune::time_limit_problem;

using dc::study::Max_Grid_Points;
using dc::study::Max_Workers;
using dc::study::Metric;
using dc::study::metric_info;
using dc::study::parse_axis;
using dc::study::parse_shard;

using dc::model::Field;
using dc::model::field_info;
using dc::model::FieldInfo;
using dc::model::find_field;

namespace {

constexpr size_t Help_Width = 80;
// Help_Width less this column leaves 50 characters for a description. The wrapping and CLI11's
// column must use the same value, or lines run past the terminal's edge.
constexpr size_t Name_Column = 30;  // where the options' descriptions begin

// Help that reads in an 80-column terminal.
class HelpFormatter : public CLI::Formatter {
public:
    // Tells CLI11 where the second column begins; the overrides below wrap their text to the width
    // that remains.
    HelpFormatter() { column_width(Name_Column); }

    std::string make_description(const CLI::App* app) const override
    {
        // The override replaces CLI11's own layout of the description, so the blank line after it
        // has to be added here.
        return wrapped(app->get_description(), Help_Width) + "\n\n";
    }
    std::string make_option_desc(const CLI::Option* option) const override
    {
        // CLI11 puts the result into the second column, hence the narrower width.
        return wrapped(option->get_description(), Help_Width - Name_Column);
    }
    std::string make_subcommand(const CLI::App* command) const override
    {
        std::stringstream out;
        // format_help sets the name in the first column and the wrapped text in the second, so
        // that the list of subcommands lines up with the options.
        CLI::detail::format_help(out, command->get_name(),
                                 wrapped(command->get_description(), Help_Width - Name_Column), Name_Column);
        return out.str();
    }
    std::string make_footer(const CLI::App* app) const override
    {
        // The help puts a blank line before it already.
        const std::string footer = app->get_footer();
        // Most footers here begin with a line break, which is skipped. A footer that is empty or
        // holds nothing but line breaks gives npos, and substr would throw on that, so it is
        // answered with an empty string.
        const size_t start = footer.find_first_not_of('\n');
        return start == std::string::npos ? std::string() : wrapped(footer.substr(start), Help_Width) + "\n";
    }
};

// A check's message names the option and its value ("--size 10x10: expected ..."), as the
// subcommands' own messages do; CLI11's ValidationError would put the option's name in front
// a second time.
class OptionProblem : public CLI::ParseError {
public:
    // The type itself carries the information: study_main recognises it and prints the message
    // without the hint at --help. The CLI11 exit code given here is not what the program returns,
    // which is Exit_Usage.
    explicit OptionProblem(const std::string& message)
        : CLI::ParseError("OptionProblem", message, CLI::ExitCodes::ValidationError)
    {
    }
};

// A check of each value of an option: `problem` gives "" or the whole message.
CLI::Validator check(std::function<std::string(const std::string&)> problem)
{
    // CLI11 takes an empty string from a validator as success and turns any other into a
    // ValidationError. The message is therefore thrown from inside, and the returned string is
    // always empty. The empty description keeps the help free of an extra word beside the type
    // name.
    return CLI::Validator(
        [problem = std::move(problem)](std::string& value) {
            if (std::string message = problem(value); !message.empty()) {
                throw OptionProblem(message);
            }
            return std::string();
        },
        "");
}

// Leading zeros dropped, so that CLI11's conversion (which would read 010 as octal) gets the
// decimal number the user means.
const CLI::Validator Decimal_Digits(
    [](std::string& value) {
        // Stops at the last digit, so "007" becomes "7" and "000" becomes "0". "0x10" is left
        // alone, because its second character is no digit. The size test comes first and makes
        // value[1] valid.
        while (value.size() > 1 && value[0] == '0' && value[1] >= '0' && value[1] <= '9') {
            value.erase(0, 1);
        }
        // This step never refuses a value; the count_check that follows it judges the result.
        return std::string();
    },
    "");

// A count with a documented maximum, so that no request can exhaust the machine: a decimal
// whole number from `minimum` to `maximum`. `what` counts it ("threads"), `example` is a
// value to show.
template <typename T>
CLI::Validator count_check(const std::string& option, const std::string& what, T minimum, T maximum,
                           const std::string& example)
{
    // Everything is captured by copy, because the validator is kept by the option and runs during
    // the parse, long after this function has returned.
    return check([=](const std::string& text) {
        // from_chars leaves this 0 when it fails, and 0 can be an allowed value (--jobs), so the
        // error code has to be tested and not the number alone.
        T number = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
        // The whole text must be a number: "4x" stops before the end, an empty text or "+4" is no
        // number for from_chars, "-1" is none for an unsigned type, and a value too large for T
        // gives an error code instead of wrapping round.
        if (result.ec == std::errc() && result.ptr == text.data() + text.size() && number >= minimum &&
            number <= maximum) {
            return std::string();
        }
        return option + " " + text + ": expected a whole number of " + what + " from " +
               std::to_string(minimum) + " to " + std::to_string(maximum) + ", e.g. " + option + " " +
               example;
    });
}

// --- The options that several subcommands share ------------------------------------------

// In the current folder, as the window's.
const std::string Default_Settings_File = "sys.ini";

void ini_option(CLI::App& command, std::string& ini)
{
    // Set before add_option so that capture_default_str can show it in the help. CLI11 does not
    // run the check on a default, which is why a missing sys.ini passes unless the user names it.
    ini = Default_Settings_File;
    command
        .add_option("--ini", ini,
                    "Settings file of the base state, loaded as the window loads it; never written. "
                    "Without --ini a missing default gives the defaults of a first start; a file "
                    "named here must be readable\n  e.g. --ini line3.ini")
        ->type_name("FILE")
        ->capture_default_str()
        ->check(check([](const std::string& path) { return input_file_problem("--ini", path); }));
}

// The values are collected in the order of the command line, and prepare_base applies them in that
// order.
void set_option(CLI::App& command, std::vector<std::string>& sets)
{
    // A vector option would otherwise take every argument that follows it. With extra arguments
    // off, each --set takes one value, and in "compare --set Marker=0.3 a.ini b.ini" the two files
    // remain files.
    command
        .add_option("--set", sets,
                    "Change a field after the load, as if typed into the window; repeatable\n"
                    "  e.g. --set P_Factor=35 --set Select_Graph=320")
        ->type_name("FIELD=VALUE")
        ->allow_extra_args(false)
        ->check(check(set_option_problem));
}

// `default_size` "": each picture its own default, which the subcommand's help gives.
void size_option(CLI::App& command, std::string& size, const char* default_size)
{
    // The default is stored without being checked, so a caller must pass a text that parse_size
    // accepts, or an empty one that its command handles.
    size = default_size;
    CLI::Option* option =
        command.add_option("--size", size, "Picture size in pixels, width x height, each from 100 to 10000")
            ->type_name("WxH")
            ->check(check(size_option_problem));
    // An empty default is not shown, since the help would print it as a value.
    if (*default_size != '\0') {
        option->capture_default_str();
    }
}

// The formats a picture option accepts: Png is for PNG alone, Any adds PDF and SVG. It decides
// both the help text and the check.
enum class PictureFormats { Png, Any };

// `what`: what the picture shows.
void picture_option(CLI::App& command, const char* name, std::string& plot, const std::string& what,
                    PictureFormats formats, const char* example)
{
    const bool vector_too = formats == PictureFormats::Any;
    command
        .add_option(name, plot,
                    "Save " + what + (vector_too ? ", PNG, PDF or SVG by the extension" : ", as PNG") +
                        "\n  e.g. " + name + " " + example)
        ->type_name("FILE")
        ->check(check([name, vector_too](const std::string& path) {
            // The lambda keeps name as a pointer, so it must stay valid until the parse; the
            // callers pass string literals.
            return picture_option_problem(name, path, vector_too);
        }));
}

void plot_option(CLI::App& command, std::string& plot, const std::string& what, const char* example)
{
    // The formats are fixed to Any here, so an option that saves PNG alone has to call
    // picture_option itself.
    picture_option(command, "--plot", plot, what, PictureFormats::Any, example);
}

// The time axes of the pictures show the transient unless asked for the whole response.
void whole_response_flag(CLI::App& command, bool& whole)
{
    // The numbers come from the constants of the drawing code, so the help follows a change there.
    // The cast cuts off a fraction: a factor of 2.5 would be shown as 2.
    command.add_flag("--whole-response", whole,
                     "Draw the time response over all 4095 steps; without it the time axis ends at " +
                         std::to_string(static_cast<int>(Shown_Settling_Factor)) +
                         " times the slowest settling step of the curves drawn (at least " +
                         std::to_string(Min_Shown_Steps) + " steps, " +
                         std::to_string(Max_Unsettled_Shown_Steps) + " when none settles)");
}

// An output file other than a picture; `description` says what is written.
void output_option(CLI::App& command, const std::string& name, std::string& path,
                   const std::string& description)
{
    // The check captures a copy of name and takes its c_str when it runs, so a temporary string
    // from the caller is fine here, unlike in picture_option.
    command.add_option(name, path, description)
        ->type_name("FILE")
        ->check(
            check([name](const std::string& value) { return output_option_problem(name.c_str(), value); }));
}

void csv_option(CLI::App& command, std::string& csv, const std::string& description)
{
    // Leaves the path empty when the option is not given, which write_csv_output reads as standard
    // output.
    output_option(command, "--csv", csv, description);
}

// `what`: what is printed.
void json_flag(CLI::App& command, bool& json, const std::string& what)
{
    command.add_flag("--json", json, "Print " + what + " as JSON instead of a table");
}

void jobs_option(CLI::App& command, unsigned& jobs)
{
    // 0 is the value for one thread per processor and must be set before capture_default_str reads
    // it.
    jobs = 0;
    // CLI11 puts a transform in front of the checks, so "08" reaches count_check as "8" and a
    // message shows the shortened number. The 0U makes T unsigned, and Max_Workers must have the
    // same type for the template to be deduced.
    command
        .add_option("--jobs", jobs,
                    "Worker threads, at most " + std::to_string(Max_Workers) +
                        " and never more than there are computations; 0: one per processor\n"
                        "  e.g. --jobs 4")
        ->type_name("N")
        ->capture_default_str()
        ->transform(Decimal_Digits)
        ->check(count_check("--jobs", "threads", 0U, Max_Workers, "4"));
}

// A search's time limit in seconds (0: none); `example` is a value to show.
void time_limit_option(CLI::App& command, double& seconds, const std::string& example)
{
    // Stored first, so that the help shows 0 as the default.
    seconds = 0;
    command
        .add_option("--time-limit", seconds,
                    "Stop the search after this many seconds, 0: no limit; with a limit the result depends "
                    "on the machine's speed\n  e.g. --time-limit " +
                        example)
        ->type_name("SECONDS")
        ->capture_default_str()
        ->check(check([example](const std::string& text) {
            // This value serves the check alone; CLI11 converts the text again for seconds.
            // from_chars also reads "1e3", "inf" and "nan" as numbers, so the range is left to
            // time_limit_problem.
            double value = 0;
            const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
            // A text with something behind the number is refused: "30s" is read up to the s and
            // does not reach the end.
            if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
                return "--time-limit " + text + ": expected a number of seconds, e.g. --time-limit " +
                       example;
            }
            const auto problem = time_limit_problem(value);
            // time_limit_problem gives a message without the option's name, which is put in front
            // here as the other checks do.
            return problem ? "--time-limit " + text + ": " + *problem : std::string();
        }));
}

void metric_option(CLI::App& command, std::string& metric, const std::string& example)
{
    // The name is taken from the table of metrics, so the default cannot differ from what
    // parse_metric_list knows.
    metric = metric_info(Metric::stable_width).name;
    command
        .add_option("--metric", metric,
                    "Metric of the picture, or up to " + std::to_string(Max_Map_Panels) +
                        " comma-separated, one panel each on the same grid\n  e.g. --metric " + example)
        ->type_name("NAMES")
        ->capture_default_str()
        ->check(check([](const std::string& text) {
            // Parsed for its message alone: the list is dropped, and metric keeps the text as
            // typed.
            auto metrics = parse_metric_list(text);
            // Points into metrics, a local value, so the message is copied out on return. A null
            // pointer means that the text was a valid list.
            const auto* problem = std::get_if<std::string>(&metrics);
            return problem == nullptr ? std::string() : *problem;
        }));
}

// --margin, --corners, --samples and --seed; `seed_use` completes the help of --seed.
void design_options(CLI::App& command, DesignArguments& a, const std::string& seed_use)
{
    // Like --set, each --margin takes exactly one value, so three deviations need the option three
    // times.
    command
        .add_option("--margin", a.margins,
                    "The plant deviation FIELD (D_Int_Err, Speed_Max_Err or Power_Q_Max_Err) varies "
                    "by PERCENT_POINTS either side of its base value, within its box's range; "
                    "repeatable; a deviation without a margin stays fixed\n"
                    "  e.g. --margin Speed_Max_Err=3")
        ->type_name("FIELD=PERCENT_POINTS")
        ->allow_extra_args(false)
        ->check(check(margin_problem));
    // With m margins the box has 2^m corners, and the nominal plant comes on top: three margins
    // give 8 + 1 = 9 plants, one margin gives 3.
    CLI::Option* corners =
        command.add_flag("--corners", a.corners,
                         "Design: the nominal plant and every corner of the margins' box (the default; "
                         "9 plants with three margins)");
    // The option is kept in a variable to declare the exclusion below. count_check gets size_t{1}
    // so that both limits have the type of Max_Samples.
    CLI::Option* samples =
        command
            .add_option("--samples", a.samples,
                        "Design: the nominal plant and N plants drawn uniformly from the margins' box "
                        "with --seed, instead of the corners; N from 1 to " +
                            std::to_string(Max_Samples) + "\n  e.g. --samples 200")
            ->type_name("N")
            ->transform(Decimal_Digits)
            ->check(count_check("--samples", "plants", size_t{1}, Max_Samples, "200"));
    // CLI11 applies an exclusion in both directions, so one call covers either order on the
    // command line.
    corners->excludes(samples);
    // The fixed default makes a draw repeatable even when no --seed is given.
    a.seed = Default_Design_Seed;
    // seed_use is placed before the colon: tune adds that its own samples depend on the seed too,
    // while robust and report pass an empty text.
    command
        .add_option("--seed", a.seed,
                    "Seed of the --samples draw" + seed_use +
                        ": the same seed gives the same result\n  e.g. --seed 7")
        ->type_name("S")
        ->capture_default_str()
        ->transform(Decimal_Digits)
        ->check(check(seed_problem));
}

// --band and --noise-tol: the metrics' settling band and the quiet range's tolerance.
void response_options(CLI::App& command, ResponseArguments& a)
{
    // The default of 1 stands in the help text, not in a captured value, so the text has to be
    // changed together with the default it describes.
    command
        .add_option("--band", a.band,
                    "The settling band: settling_step counts from the step after which the time response "
                    "stays within this percentage of D_Ext either side (default 1)\n  e.g. --band 0.5")
        ->type_name("PCT")
        ->check(check(band_option_problem));
    // The default depends on the band and on D_Ext, so the help gives the formula. With a band of
    // 1 % and a D_Ext of 4 mm it is 2 x 0.01 x 4 = 0.08 mm.
    command
        .add_option("--noise-tol", a.noise_tol,
                    "The quiet range (quiet_begin, quiet_end, quiet_width) holds the set indexes around Mark "
                    "whose peak-to-peak oscillation is at most this many mm (default: the band's whole "
                    "width, 2 x band % of D_Ext)\n  e.g. --noise-tol 0.01")
        ->type_name("MM")
        ->check(check(noise_tol_option_problem));
}

// --- The subcommands -----------------------------------------------------------------------

const char* const Program_Description =
    "diameter_study: batch studies of the diameter control on the model of the window";

// Program_Footer_Start + the default settings file + Program_Footer.
const char* const Program_Footer_Start =
    "Every subcommand starts from a settings file as the window loads it (--ini, default ";
// Continues the sentence in which Program_Footer_Start stops: the text begins with a space and
// closes the bracket opened there, so the two must be edited together. The signal statuses follow
// 128 + number: 2 for Ctrl-C gives 130, 1 for SIGHUP 129 and 15 for SIGTERM 143. These lines have
// to agree with what the commands return.
const char* const Program_Footer =
    R"( in the current folder; without --ini a missing one gives the defaults of a first start). The file is never written. --set FIELD=VALUE changes a field afterwards as if typed into the window. See diameter_study SUBCOMMAND --help for the options of each.

Examples:
  diameter_study run --ini sys.ini --plot result.png
  diameter_study run --set P_Factor=35 --json
  diameter_study compare line3.ini line3-tuned.ini --plot compare.png
  diameter_study map --x P_Factor=0:200:41 --y I_Factor=0:1000:41 \
      --csv map.csv --plot map.png
  diameter_study map --x P_Factor=0:200:41 --y I_Factor=0:1000:41 \
      --shard 0/4 --csv part-0.csv
  diameter_study merge part-0.csv part-1.csv part-2.csv part-3.csv --csv map.csv
  diameter_study robust --margin D_Int_Err=2 --margin Speed_Max_Err=2 \
      --margin Power_Q_Max_Err=2
  diameter_study tune --margin D_Int_Err=2 --margin Speed_Max_Err=2 \
      --margin Power_Q_Max_Err=2 --ini-out tuned.ini --plot tune.png
  diameter_study report --out report.html
  diameter_study run --response response.csv
  diameter_study fit --record response.csv --ini-out fitted.ini --plot fit.png

Outputs: FILE is replaced whole once complete; a FIFO or device (/dev/stdout, a pipe) is written into; "-" is standard output for --csv.

Exit status: 0 done, 1 tune found no acceptable setting or none can exist (or fit's time limit ended it before one candidate), 2 bad arguments or an output that cannot be written (the message names the file and the cause; nothing is left half-written), 128 + the signal when stopped by Ctrl-C (130), SIGHUP (129) or SIGTERM (143): a map writes the points done, robust the plants done and tune the best gains found so far, each marked incomplete.)";

const char* version_text()
{
    // Static, because the caller gets a pointer into the string; a local one would be gone on
    // return.
    static const std::string text = std::string("diameter_study ") + Project_Version;
    return text.c_str();
}

// This and the other add_ functions follow one pattern: options are bound to the fields of one
// part of all, and a callback starts the command. CLI11 keeps references to these fields, so all
// must not move or end before the parse is over.
void add_run(CLI::App& app, StudyOptions& all)
{
    RunOptions& o = all.run;
    CLI::App* run = app.add_subcommand("run",
                                       "One computation from the settings file: its metrics, and on request "
                                       "the window's export, settings file and plot picture");
    ini_option(*run, o.ini);
    set_option(*run, o.sets);
    json_flag(*run, o.json, "the metrics");
    output_option(*run, "--export", o.export_file,
                  "Append the window's export block (\"File\" button) of this result to FILE\n"
                  "  e.g. --export data/data_150623.txt");
    output_option(*run, "--ini-out", o.ini_out,
                  "Write the settings file the window's exit step would write after this "
                  "computation\n  e.g. --ini-out after.ini");
    plot_option(*run, o.plot,
                "the engineering figure: the time response with D_Ext and the settling band, the noise "
                "along the set range with the stable range, the actuator code and the quantization error",
                "result.svg");
    // Calls picture_option directly because the window's picture is offered as PNG alone.
    picture_option(*run, "--plot-window", o.plot_window, "the window's plot picture, every curve shown",
                   PictureFormats::Png, "window.png");
    whole_response_flag(*run, o.whole_response);
    output_option(*run, "--response", o.response,
                  "Write the time response (step, actuator code, diameter in mm at full precision) as a "
                  "response file, the record format of fit\n  e.g. --response response.csv");
    // run can save two pictures with different default sizes, so no single default can be shown;
    // the footer below names both.
    size_option(*run, o.size, "");
    // The sizes come from the constants of the picture code, and metrics_help adds the explanation
    // of the printed metrics.
    run->footer("\nWithout --size the figure is " + std::string(Run_Figure_Size) +
                " and the window's picture " + Window_Picture_Size +
                ", the size of the window's plot.\n\nExamples:\n"
                "  diameter_study run --ini sys.ini --export out.txt --plot result.png\n"
                "  diameter_study run --ini sys.ini --plot result.svg --plot-window window.png\n\n" +
                metrics_help());
    // CLI11 calls this during the parse, once the options have their values. The command's status
    // cannot be returned from here, so it goes into all, where study_main picks it up.
    run->callback([&all] { all.exit_status = run_command(all.run); });
}

void add_compare(CLI::App& app, StudyOptions& all)
{
    CompareOptions& o = all.compare;
    CLI::App* compare = app.add_subcommand("compare",
                                           "The metrics of several settings files side by side, "
                                           "differences marked; on request one picture of them all");
    // A comparison needs two files, so CLI11 refuses fewer; the upper limit is the library's own
    // for a vector. The name without dashes makes it a positional argument, and the check gets an
    // empty option name because there is none to show.
    compare
        ->add_option("files", o.files,
                     "Two or more settings files (never written)\n  e.g. line3.ini line3-tuned.ini")
        ->type_name("FILE")
        ->required()
        ->expected(2, CLI::detail::expected_max_vector_size)
        ->check(check([](const std::string& path) { return input_file_problem("", path); }));
    // One list for all files: compare_command hands the same values to prepare_base for each of
    // them.
    set_option(*compare, o.sets);
    json_flag(*compare, o.json, "the metrics");
    plot_option(*compare, o.plot,
                "the time responses and the noise along the set range, overlaid, one colour per file",
                "compare.png");
    whole_response_flag(*compare, o.whole_response);
    // compare_command dereferences the parsed size without a test, so this text must remain a
    // valid size.
    size_option(*compare, o.size, "1200x900");
    compare->footer(
        "\n--set applies to every file after its load.\n\nExample:\n"
        "  diameter_study compare a.ini b.ini --set Marker=0.3 --plot compare.png\n\n" +
        metrics_help());
    compare->callback([&all] { all.exit_status = compare_command(all.compare); });
}

// The check for one axis. parse_axis does not know which option it serves, so the name is added
// here; the option keeps the text, not the parsed axis.
CLI::Validator axis_check(const std::string& option)
{
    return check([option](const std::string& text) {
        auto axis = parse_axis(text);
        const auto* problem = std::get_if<std::string>(&axis);
        return problem == nullptr ? std::string() : option + " " + *problem;
    });
}

void add_map(CLI::App& app, StudyOptions& all)
{
    MapOptions& o = all.map;
    CLI::App* map = app.add_subcommand("map",
                                       "A grid over one or two fields, one independent computation per point "
                                       "on every core: CSV of every metric and a picture of one");
    ini_option(*map, o.ini);
    set_option(*map, o.sets);
    // The limit appears twice in the help: for the count of one axis and for the product of both.
    // The product cannot be judged by axis_check, which sees one option at a time. The example
    // with 41 values on each axis has 41 x 41 = 1681 points.
    const std::string most = std::to_string(Max_Grid_Points);
    map->add_option("--x", o.x,
                    "First field and its COUNT values from START to STOP, both included; COUNT from 2 to " +
                        most + ", with --y at most " + most + " points in all\n  e.g. --x P_Factor=0:200:41")
        ->type_name("FIELD=START:STOP:COUNT")
        ->required()
        ->check(axis_check("--x"));
    // Not required: without it o.y keeps its initial value and the map runs over the first field
    // alone.
    map->add_option("--y", o.y,
                    "Second field, in the same form; without it the map is a line\n"
                    "  e.g. --y I_Factor=0:1000:41")
        ->type_name("FIELD=START:STOP:COUNT")
        ->check(axis_check("--y"));
    csv_option(*map, o.csv,
               "Write the CSV here instead of onto standard output: one row per point, the fields, "
               "then every metric\n  e.g. --csv map.csv");
    plot_option(*map, o.plot, "a heat map (two fields) or a line plot (one field) of each --metric",
                "map.png");
    metric_option(*map, o.metric, "stable_width,noise_at_mark,settling_step");
    size_option(*map, o.size, "1000x800");
    // With 0/4 the points 0, 4, 8 and so on are computed, with 1/4 the points 1, 5, 9. All K from
    // 0 to 3 together cover each point once, which is what merge needs to rebuild the whole map.
    map->add_option("--shard", o.shard,
                    "Compute only every N-th point starting at K (K from 0 to N - 1), for spreading one map "
                    "over machines; join the CSVs with merge\n  e.g. --shard 0/4")
        ->type_name("K/N")
        ->check(check([](const std::string& text) {
            // Parsed for the message alone, as with the axes; the text stays in o.shard.
            auto shard = parse_shard(text);
            const auto* problem = std::get_if<std::string>(&shard);
            return problem == nullptr ? std::string() : "--shard " + *problem;
        }));
    jobs_option(*map, o.jobs);
    // The footer also explains the colours of the heat map, so it has to follow a change in how
    // the map is drawn.
    map->footer(
        "\nExamples:\n"
        "  diameter_study map --x P_Factor=0:200:41 --y I_Factor=0:1000:41 \\\n"
        "      --csv map.csv --plot map.png\n"
        "  diameter_study map --x Marker=0:1:101 --metric noise_at_mark --plot noise.png\n\n"
        "  diameter_study map --x P_Factor=0:200:41 --y I_Factor=0:1000:41 \\\n"
        "      --metric stable_width,noise_at_mark,settling_step --plot map.svg\n\n"
        "In the heat map, points whose operating point lies outside the stable range are vermillion, "
        "points without a value dark grey, points not computed (Ctrl-C) light grey; the base point is "
        "the circled cross. A colour bar is logarithmic when its values span more than two decades, "
        "and says so; noise is drawn on a logarithmic axis in a line plot.\n\n" +
        metrics_help());
    map->callback([&all] { all.exit_status = map_command(all.map); });
}

// Takes neither --ini nor --set, since its input is finished CSVs and no state is loaded for it
// from the command line.
void add_merge(CLI::App& app, StudyOptions& all)
{
    MergeOptions& o = all.merge;
    CLI::App* merge = app.add_subcommand("merge",
                                         "Join the CSVs of all shards of one map into the file that the "
                                         "map without --shard writes, byte for byte");
    // required without an explicit count accepts a single file too, for example the one part of a
    // map that was split as 0/1.
    merge
        ->add_option("files", o.files,
                     "The shard CSVs, in any order\n  e.g. part-0.csv part-1.csv part-2.csv")
        ->type_name("FILE")
        ->required()
        ->check(check([](const std::string& path) { return input_file_problem("", path); }));
    csv_option(*merge, o.csv,
               "Write the joined CSV here instead of onto standard output\n  e.g. --csv map.csv");
    plot_option(*merge, o.plot, "the joined map, as map --plot draws it", "map.png");
    metric_option(*merge, o.metric, "noise_at_mark");
    // The same default as for map, so that a joined map is drawn at the size that map itself would
    // use.
    size_option(*merge, o.size, "1000x800");
    merge->footer("\nExample:\n  diameter_study merge part-*.csv --csv map.csv --plot map.png\n");
    merge->callback([&all] { all.exit_status = merge_command(all.merge); });
}

void add_robust(CLI::App& app, StudyOptions& all)
{
    RobustOptions& o = all.robust;
    CLI::App* robust = app.add_subcommand(
        "robust",
        "How the setting holds up when the plant is not what the deviation boxes say: every metric over "
        "plants whose deviations vary within margins, nominal, worst case and percentiles");
    ini_option(*robust, o.ini);
    set_option(*robust, o.sets);
    // The empty text leaves the help of --seed as it is, because here the seed serves the
    // --samples draw alone.
    design_options(*robust, o.design, "");
    response_options(*robust, o.response);
    json_flag(*robust, o.json, "the summary");
    csv_option(*robust, o.csv,
               "Write every plant: its number, the three deviations, then every metric\n"
               "  e.g. --csv plants.csv");
    plot_option(*robust, o.plot,
                "histograms of stable_width and noise_at_mark over the plants, the nominal plant marked",
                "robust.png");
    size_option(*robust, o.size, "1200x600");
    jobs_option(*robust, o.jobs);
    // A nearest-rank percentile takes the value at rank p x n, rounded up. With the 9 plants of
    // three margins p50 is the 5th value, since 4.5 is rounded up, and p95 is the 9th, so it
    // equals the highest.
    robust->footer(
        "\nExamples:\n"
        "  diameter_study robust --margin D_Int_Err=2 --margin Speed_Max_Err=2 \\\n"
        "      --margin Power_Q_Max_Err=2\n"
        "  diameter_study robust --margin Speed_Max_Err=5 --samples 200 --seed 7 \\\n"
        "      --csv plants.csv --plot robust.png\n\n"
        "The worst case of a metric is its lowest value where higher is better (widths), its highest "
        "where lower is better (noise, deviations), the largest in size for the quantization error; "
        "a nan (no noise: the operating point saturates) is the worst there is. p5, p50 and p95 are "
        "nearest-rank percentiles, each a value one plant had.\n\n" +
        metrics_help());
    robust->callback([&all] { all.exit_status = robust_command(all.robust); });
}

// Describes the rules and the stages of the search in words, so it must be kept in step with them.
// By the shares given, a budget of 600 means about 240 settings for the scan and 50 for the draw,
// which leaves roughly 310 for the start and the pattern search.
const char* const Tune_Footer = R"(
Examples:
  diameter_study tune --ini line.ini --margin D_Int_Err=2 --margin Speed_Max_Err=2 \
      --margin Power_Q_Max_Err=2 --ini-out tuned.ini --plot tune.png
  diameter_study tune --structure PI --settle 20 --band 0.5 --offset-tol 0.002
  diameter_study tune --margin D_Int_Err=2 --rank-by quiet_width --json --csv history.csv

The search starts from the gains of the settings file (--ini, after --set).

The rule:
  A setting is acceptable when, at every plant of the design (the nominal plant alone without --margin): the operating point lies inside the stable range and does not saturate; |final_offset| <= the offset tolerance (default one code_step_at_mark, the finest offset whole actuator codes allow; --offset-tol MM); the response settles into the band within --settle STEPS (defaults: a band of +-1 % of D_Ext, --band, and 50 steps); the overshoot stays within --max-overshoot MM (default none); and the controller acts (P_Factor or I_Factor not 0, and the time response moves a code at some plant).
  Acceptable settings rank by the worst-case --rank-by metric (default stable_width; quiet_width offered), then the lowest worst-case oscillation_at_mark, then the lowest worst-case iae. A setting that is not acceptable ranks below all acceptable ones, by how far it misses the requirements (each miss at each plant normalised to [0, 1) and summed), so that the search is led towards them.
  oscillation_at_mark is the loop's own peak-to-peak oscillation at the operating point (0 when it rests on one code); noise_at_mark is the window's value, which then shows the set index below instead.
The front: for the settling limits 10, 20, 50, 100 steps and none, the best setting of all those evaluated that meets the other requirements, so that a faster loop's cost in range shows.
The search: the file's own gains; a scan of every combination of 0 and log-spaced levels from 1 to 999 per free gain (about two fifths of the budget); a twelfth of the budget drawn with --seed; then a pattern search on whole numbers from the best settings, each batch of settings computed on every core. Gains are whole numbers from 0 to 999 (what the settings file loads). The same inputs give the same result on any number of workers (--jobs), unless --time-limit or Ctrl-C cuts the search short (the report says so). The start and the tuned gains are computed again afterwards, as run and robust compute them: the figures printed are those of the gains, not of the search's records.
Exit status: 0 with an acceptable setting; 1 when none was found (the best is printed with what it misses; no --ini-out) or none can exist (the reason in one line); 2 for bad usage; 130 when interrupted.)";

// The requirements, the design and the search's limits all end up in o as typed or as defaults;
// conditions that depend on several options at once cannot be tested by the checks here.
void add_tune(CLI::App& app, StudyOptions& all)
{
    TuneCommandOptions& o = all.tune;
    CLI::App* tune = app.add_subcommand(
        "tune",
        "Search the gains that meet the line's requirements (offset, settling, overshoot) at every plant of "
        "a "
        "robustness design with the widest worst-case range (Pid_On set), on every core; print them with "
        "the metrics before and after and the front of settling limits");
    ini_option(*tune, o.ini);
    set_option(*tune, o.sets);
    std::string all_gains;
    // Fills the default list and, in the same order, the text that the help shows for it. CLI11
    // replaces the list when --free is given. Because the loop appends, the command line may be
    // built just once for each StudyOptions; a second time would double the gains.
    for (const Field gain : {Field::P_Factor, Field::I_Factor, Field::D_Factor}) {
        o.free.push_back(field_info(gain).name);
        all_gains += (all_gains.empty() ? "" : ",") + o.free.back();
    }
    // The delimiter splits "P_Factor,I_Factor" before the checks run, so the check sees one name
    // at a time. default_str shows the default in the same comma-separated form that the user
    // would type.
    tune->add_option("--free", o.free,
                     "The gains the search may change, comma-separated; the others keep their values\n"
                     "  e.g. --free P_Factor,I_Factor")
        ->type_name("GAINS")
        ->delimiter(',')
        ->default_str(all_gains)
        ->check(check([](const std::string& name) {
            return find_field(name) != nullptr ? std::string()
                                               : "--free " + name + ": unknown field '" + name +
                                                     "'; the free gains are P_Factor, I_Factor and D_Factor";
        }));
    // Fetched for the exclusion below. The default gains in o.free do not count as a use of the
    // option, so --structure alone is accepted.
    CLI::Option* free = tune->get_option("--free");
    // Differs from --free in what happens to the other gains: with PI the D_Factor becomes 0,
    // while --free P_Factor,I_Factor keeps the file's value for it.
    tune->add_option("--structure", o.structure,
                     "The controller's structure: the gains the search may change, the others set to 0 "
                     "(instead of --free)\n  e.g. --structure PI")
        ->type_name("PID|PI|I|PD|P")
        ->check(check(structure_option_problem))
        ->excludes(free);
    // Here the seed has a second use, the settings drawn by the search, so the help of --seed is
    // extended.
    design_options(*tune, o.design, " and of the search's samples");
    response_options(*tune, o.response);
    // The default differs from plant to plant, so the help describes it instead of showing a
    // number.
    tune->add_option(
            "--offset-tol", o.requirements.offset_tol,
            "Largest |final_offset| allowed at any plant, mm (default: that plant's code_step_at_mark, "
            "one actuator code's diameter step)\n  e.g. --offset-tol 0.002")
        ->type_name("MM")
        ->check(check(offset_tol_option_problem));
    // "none" drops the limit on the number of steps but not the need to end inside the band, so it
    // is not the same as a very weak requirement.
    tune->add_option("--settle", o.requirements.settle,
                     "Steps within which the response must settle into the band at every plant, or none "
                     "(it must still end in the band) (default 50)\n  e.g. --settle 100")
        ->type_name("STEPS")
        ->check(check(settle_option_problem));
    tune->add_option("--max-overshoot", o.requirements.max_overshoot,
                     "Largest overshoot allowed at any plant, mm, or none (default none)\n  e.g. "
                     "--max-overshoot 0.01")
        ->type_name("MM")
        ->check(check(max_overshoot_option_problem));
    // Must be assigned before the option is declared, because capture_default_str reads it at that
    // moment.
    o.requirements.rank_by = metric_info(Metric::stable_width).name;
    tune->add_option("--rank-by", o.requirements.rank_by,
                     "The worst-case width acceptable settings rank by: stable_width or quiet_width")
        ->type_name("METRIC")
        ->capture_default_str()
        ->check(check(rank_by_option_problem));
    // The least useful budget is 5 per free gain plus 3: 18 for all three gains, 8 for one. A
    // check sees the value of its own option alone, so the lower limit below is 0.
    o.budget = Default_Tune_Budget;
    tune->add_option("--budget", o.budget,
                     "Settings to evaluate at most, each computed at every plant of the design; at "
                     "least 5 per free gain + 3, at most " +
                         std::to_string(Max_Tune_Budget) + "\n  e.g. --budget 200")
        ->type_name("N")
        ->capture_default_str()
        ->transform(Decimal_Digits)
        // The least budget depends on --free: the search's own check names it.
        ->check(count_check("--budget", "settings", size_t{0}, Max_Tune_Budget, "600"));
    time_limit_option(*tune, o.time_limit, "30");
    // The path is checked before the search, so that a bad one does not cost a whole run.
    output_option(*tune, "--ini-out", o.ini_out,
                  "Write the settings file that loads with the tuned gains and Pid_On set, every "
                  "other value as loaded\n  e.g. --ini-out tuned.ini");
    json_flag(*tune, o.json, "the result, the front and the metrics before and after");
    csv_option(*tune, o.csv,
               "Write the search's history: every setting evaluated with its worst cases\n  e.g. --csv "
               "history.csv");
    plot_option(*tune, o.plot,
                "the search's course and the time responses before and after, with D_Ext, the band and the "
                "offset tolerance",
                "tune.png");
    whole_response_flag(*tune, o.whole_response);
    size_option(*tune, o.size, "1200x900");
    jobs_option(*tune, o.jobs);
    // Contains its own examples and the exit statuses; metrics_help is not added here.
    tune->footer(Tune_Footer);
    tune->callback([&all] { all.exit_status = tune_command(all.tune); });
}

// Joins what run, robust, map and compare offer into one page, so their options are declared again
// with the shared helper functions and keep the same checks.
void add_report(CLI::App& app, StudyOptions& all)
{
    ReportOptions& o = all.report;
    CLI::App* report = app.add_subcommand(
        "report",
        "One self-contained HTML page to mail or print: the settings, the metrics and the engineering "
        "figure of one computation, and on request the robustness, a map and a comparison");
    ini_option(*report, o.ini);
    set_option(*report, o.sets);
    output_option(
        *report, "--out", o.out,
        "Write the page here (required): HTML5, pictures inline as SVG, no other files, no scripts\n"
        "  e.g. --out report.html");
    // output_option returns nothing, so the option is looked up by name to make it required. CLI11
    // throws when the name is not found, so both strings must be the same.
    report->get_option("--out")->required();
    report->add_flag("--robust", o.robust,
                     "Add the robustness over the plants of the design given by --margin (and --samples)");
    // The parser does not tie these options to --robust, nor --x and --y to --map: report_command
    // gets the flags and the values as they were given.
    design_options(*report, o.design, "");
    report->add_flag("--map", o.map, "Add a map over --x (and --y) of --metric");
    // Unlike in add_map this axis is not required, because the map is one part of the page that
    // may be left out.
    report->add_option("--x", o.x, "The map's first field, as map --x\n  e.g. --x P_Factor=0:200:21")
        ->type_name("FIELD=START:STOP:COUNT")
        ->check(axis_check("--x"));
    report->add_option("--y", o.y, "The map's second field, as map --y\n  e.g. --y I_Factor=0:1000:21")
        ->type_name("FIELD=START:STOP:COUNT")
        ->check(axis_check("--y"));
    metric_option(*report, o.metric, "stable_width,noise_at_mark");
    // The path gets the same check as the files of compare, with the option's name in the message
    // because here it is not positional.
    report
        ->add_option("--compare", o.compare,
                     "Add a comparison of the settings file with these (never written)\n"
                     "  e.g. --compare line3-tuned.ini")
        ->type_name("FILE")
        ->check(check([](const std::string& path) { return input_file_problem("--compare", path); }));
    whole_response_flag(*report, o.whole_response);
    jobs_option(*report, o.jobs);
    report->footer(
        "\nExamples:\n"
        "  diameter_study report --ini line.ini --out report.html\n"
        "  diameter_study report --ini line.ini --out report.html --robust \\\n"
        "      --margin D_Int_Err=2 --margin Speed_Max_Err=2 --margin Power_Q_Max_Err=2 \\\n"
        "      --map --x P_Factor=0:200:21 --y I_Factor=0:1000:21 --compare line-tuned.ini\n\n"
        "The page's tables hold the values that run --json, robust --json and compare --json give for "
        "the same study (each number's exact value in its cell's data-value attribute). It prints on A4 and "
        "reads on a phone. Ctrl-C writes nothing.");
    // As with the other subcommands the command runs inside the parse, after the required --out
    // has been checked.
    report->callback([&all] { all.exit_status = report_command(all.report); });
}

// --- fit ---------------------------------------------------------------------------------

// A plant deviation's name, or "none" where `none_too`.
CLI::Validator deviation_name_check(const std::string& option, bool none_too)
{
    // With none_too the word "none" passes before the lookup, since it is no field. --free does
    // not allow it.
    return check([option, none_too](const std::string& name) {
        if (none_too && name == "none") {
            return std::string();
        }
        const FieldInfo* info = find_field(name);
        // The null test comes first, so info->field is not read for an unknown name. A known field
        // that is no deviation, such as P_Factor, is refused as well, and fit_command relies on
        // that when it uses find_field without a test.
        const bool deviation = info != nullptr && std::find(Deviation_Fields.begin(), Deviation_Fields.end(),
                                                            info->field) != Deviation_Fields.end();
        return deviation ? std::string()
                         : option + " " + name + ": expected D_Int_Err, Speed_Max_Err or Power_Q_Max_Err" +
                               (none_too ? " (or none)" : "");
    });
}

// The most candidates --budget may ask for: a fit of that many takes minutes already.
constexpr size_t Largest_Fit_Budget = 1000000;

// The default of --hold described here is put into effect in fit_command, and the pairing of
// --block with the export files in read_records; a change there needs a change of this text.
const char* const Fit_Footer = R"(
Examples:
  diameter_study run --ini line.ini --response response.csv
  diameter_study fit --ini line.ini --record response.csv \
      --ini-out fitted.ini --plot fit.png
  diameter_study fit --ini line.ini --record data/data_150623.txt \
      --block 2 --json
  diameter_study fit --ini line.ini --record step1.csv \
      --record step2.csv --hold none

Records: a response file (as run --response writes it: "#" comment lines, a header naming the columns step, diameter and optionally code, one row per step from 0 on without gaps; "# set FIELD=VALUE" lines before the header change a field for that record only, e.g. the gains or Marker it was taken at), or the window's export file, told apart by its content (its first line is "#" alone): its column "Out:" is the time response, without codes. The k-th --block gives the block of the k-th export file among the records (1 = the file's first); an export file without one takes its last block; its mode must be that of the settings file. A record that cannot be read is refused with its line number (exit 2).
The settings file (--ini, after --set) holds the gains, the mode, the operating point and the carried state under which the records were taken, and where each deviation starts.
The search: the free deviations (--free, default all three) less the held ones, on the boxes' one-decimal grid within -25..25, for the least sum of squared differences between the recorded and the simulated diameters (step 1 on), plus the codes' differences where a record has codes (unless --no-codes), each code weighted as the diameter of one code at the operating point. NLopt's DIRECT-L on sub-boxes, then Sbplx and a grid descent, then the profile of the objective along each free deviation; on every core, the same result on any number of them (--jobs) unless --time-limit or Ctrl-C cuts it short.
--hold: by default Speed_Max_Err, when free: the diameter sees the speed's and the output's deviations only through their ratio, so no record separates them and Power_Q_Max_Err carries the ratio. --hold none fits all free deviations; the report then names the ones not determined separately.
The report: the fitted deviations with their standard deviations (alone and given the others), the combinations the records determine with their uncertainties, the correlations, the deviations not determined separately, the residuals (their rms estimates the gauge's noise) and the largest with its step, the metrics of the fitted plant beside the settings file's, and the robust and tune command lines with margins of two standard deviations of each fitted deviation.
Exit status: 0 done; 1 the time limit ended the search before one candidate; 2 bad usage or a bad record; 128 + the signal when stopped by Ctrl-C, SIGTERM or SIGHUP (the best deviations found so far are printed, marked incomplete, and --ini-out and --plot are written).)";

// Each of --record, --block and --hold takes one value per use. CLI11 keeps the values of an
// option in the order given, and the pairing of blocks with files depends on it.
void add_fit(CLI::App& app, StudyOptions& all)
{
    FitCommandOptions& o = all.fit;
    CLI::App* fit = app.add_subcommand(
        "fit",
        "Fit the plant deviations (D_Int_Err, Speed_Max_Err, Power_Q_Max_Err) to responses recorded on the "
        "line, say what the records determine, and write the fitted settings file and the margins for robust "
        "and tune");
    ini_option(*fit, o.ini);
    set_option(*fit, o.sets);
    // The check looks at whether the file can be read; whether it is an export or a response file,
    // and whether its rows are valid, is found out later by read_records.
    fit->add_option("--record", o.records,
                    "A recorded response: a response file (CSV) or the window's export file; repeatable, "
                    "the records are fitted together\n  e.g. --record response.csv")
        ->type_name("FILE")
        ->required()
        ->allow_extra_args(false)
        ->check(check([](const std::string& path) { return input_file_problem("--record", path); }));
    // The number of blocks is unknown until the file is read, so the upper limit is the largest
    // size_t. 0 is refused because blocks count from 1.
    fit->add_option("--block", o.blocks,
                    "The block of an export file to fit (1 = the file's first; default its last); the k-th "
                    "--block goes with the k-th export file\n  e.g. --block 2")
        ->type_name("N")
        ->allow_extra_args(false)
        ->transform(Decimal_Digits)
        ->check(count_check("--block", "the block", size_t{1}, std::numeric_limits<size_t>::max(), "2"));
    std::string all_deviations;
    // Builds the default list and its text together, as add_tune does for the gains, and likewise
    // must run once for each StudyOptions.
    for (const Field field : Deviation_Fields) {
        o.free.push_back(field_info(field).name);
        all_deviations += (all_deviations.empty() ? "" : ",") + o.free.back();
    }
    // Split at the commas before the check, so deviation_name_check judges each name alone and
    // names the wrong one.
    fit->add_option("--free", o.free,
                    "The deviations the fit may change, comma-separated; the others keep the settings "
                    "file's values\n  e.g. --free D_Int_Err,Power_Q_Max_Err")
        ->type_name("FIELDS")
        ->delimiter(',')
        ->default_str(all_deviations)
        ->check(deviation_name_check("--free", false));
    // No default is stored or shown as a value: fit_command takes an empty list as the sign that
    // --hold was not given and then applies its own default.
    fit->add_option("--hold", o.hold,
                    "A free deviation kept at the settings file's value in the search (still profiled); "
                    "repeatable; none: hold nothing (default: Speed_Max_Err when free)\n"
                    "  e.g. --hold D_Int_Err")
        ->type_name("FIELD")
        ->allow_extra_args(false)
        ->check(deviation_name_check("--hold", true));
    fit->add_flag("--no-codes", o.no_codes, "Fit the diameters alone, even where a record has codes");
    // The profiles come on top of this number, so the count of candidates in the report can be
    // higher than the budget.
    o.budget = Default_Fit_Budget;
    fit->add_option("--budget", o.budget,
                    "Candidates of the global and the local stage at most (the profiles take more), from 1 "
                    "to " +
                        std::to_string(Largest_Fit_Budget) + "\n  e.g. --budget 2000")
        ->type_name("N")
        ->capture_default_str()
        ->transform(Decimal_Digits)
        ->check(count_check("--budget", "candidates", size_t{1}, Largest_Fit_Budget, "2000"));
    // The limit is handed on as seconds; fit_command turns it into a duration for the search.
    time_limit_option(*fit, o.time_limit, "10");
    output_option(*fit, "--ini-out", o.ini_out,
                  "Write the settings file with the fitted deviations, every other value as loaded\n"
                  "  e.g. --ini-out fitted.ini");
    json_flag(*fit, o.json, "the fit");
    plot_option(*fit, o.plot, "the recorded and the fitted responses overlaid, the residuals below",
                "fit.png");
    // As in compare, fit_command uses the parsed size without a test, so the default has to stay
    // between 100 and 10000 in both directions.
    size_option(*fit, o.size, "1200x800");
    jobs_option(*fit, o.jobs);
    fit->footer(Fit_Footer);
    fit->callback([&all] { all.exit_status = fit_command(all.fit); });
}

// The subcommand being parsed when the parse stopped, if any.
const CLI::App* current_command(const CLI::App& app)
{
    // Without an argument get_subcommands gives those found in the parse so far. The list is empty
    // when the parse failed before a subcommand was reached, and front() would then be invalid.
    const std::vector<CLI::App*> parsed = app.get_subcommands();
    return parsed.empty() ? nullptr : parsed.front();
}

}  // namespace

// Builds the whole parser without running anything. The caller owns it and must keep options alive
// as long, because the options and the callbacks refer to it.
std::unique_ptr<CLI::App> make_study_command_line(StudyOptions& options)
{
    auto app = std::make_unique<CLI::App>(Program_Description, "diameter_study");
    // Has to come before the subcommands are added: CLI11 copies the formatter to a subcommand
    // when it is created, so one added earlier would keep the library's own layout.
    app->formatter(std::make_shared<HelpFormatter>());
    app->set_version_flag("--version", version_text());
    // Exactly one subcommand is needed, so the program's name alone is an error and not a run with
    // defaults.
    app->require_subcommand(1);
    // A subcommand inherits the footer as well, but each add_ function sets its own in its place.
    app->footer(Program_Footer_Start + Default_Settings_File + Program_Footer);
    // The order of these calls is the order in which the unknown-subcommand message of study_main
    // lists the names.
    add_run(*app, options);
    add_compare(*app, options);
    add_map(*app, options);
    add_merge(*app, options);
    add_robust(*app, options);
    add_tune(*app, options);
    add_report(*app, options);
    add_fit(*app, options);
    return app;
}

// The parse does the work: it fills options and starts the chosen command through its callback.
// What remains here is to turn each way of ending into text and an exit status.
int study_main(int argc, char** argv)
{
    // Declared before app, so that it is destroyed after the parser that refers to it.
    StudyOptions options;
    const std::unique_ptr<CLI::App> app = make_study_command_line(options);

    // A mistyped subcommand would otherwise only be reported as a missing one.
    const std::string first = argc > 1 ? argv[1] : "";
    // With an empty filter this gives all declared subcommands, in contrast to the call without an
    // argument in current_command, which gives the parsed ones.
    const std::vector<CLI::App*> commands = app->get_subcommands({});
    // Looks at the first argument alone. One that starts with a dash, such as --help or --version,
    // is left to the parser, and so is an empty command line.
    if (!first.empty() && first[0] != '-' &&
        std::none_of(commands.begin(), commands.end(), [&](CLI::App* c) { return c->check_name(first); })) {
        std::string names;
        for (size_t i = 0; i < commands.size(); ++i) {
            // Joins the names as in a sentence: nothing before the first, " or " before the last
            // and a comma before the others, which gives "run, compare, ..., report or fit".
            names += (i == 0 ? "" : i + 1 == commands.size() ? " or " : ", ") + commands[i]->get_name();
        }
        std::fprintf(stderr, "diameter_study: unknown subcommand '%s'; use %s (see diameter_study --help)\n",
                     first.c_str(), names.c_str());
        return Exit_Usage;
    }
    try {
        // The requests for help and for the version are thrown too, and their types derive from
        // ParseError. Their handlers must therefore stand before the general one, or they would be
        // reported as errors.
        app->parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Prints the help of the program, or of the subcommand it was asked for, on standard
        // output and returns 0.
        return app->exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app->exit(e);
    } catch (const CLI::CallForVersion&) {
        std::printf("%s\n", version_text());
        return 0;
    } catch (const CLI::ParseError& e) {
        const CLI::App* command = current_command(*app);
        // Carries its own leading space, so that the formats below give "diameter_study fit: ..."
        // with a subcommand and "diameter_study: ..." without one.
        const std::string name = command == nullptr ? "" : " " + command->get_name();
        // An OptionProblem already names the option, the value and what was expected. Errors
        // raised by CLI11 itself, such as a missing required option, get the hint at --help in
        // addition.
        if (dynamic_cast<const OptionProblem*>(&e) != nullptr) {
            std::fprintf(stderr, "diameter_study%s: %s\n", name.c_str(), e.what());
        } else {
            std::fprintf(stderr, "diameter_study%s: %s (see diameter_study%s --help)\n", name.c_str(),
                         e.what(), name.c_str());
        }
        // One status for all usage errors, in place of the separate codes of CLI11, where a failed
        // validation would give 105.
        return Exit_Usage;
    }
    // Set by the callback of the subcommand that ran during the parse.
    return options.exit_status;
}

}  // namespace dc::cli
