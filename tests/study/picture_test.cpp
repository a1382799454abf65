// The study's pictures read back from the plotting library's objects: panels, legend
// entries, logarithmic noise axes, no value drawn where none exists, the time axis that shows
// the transient; and each picture in each format: its size, not blank, SVG as XML with its text.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>

#include "../support/model_sets.h"
#include "model/search_node_mesh.h"
#include "study/cli/picture_parts.h"
#include "study/cli/pictures.h"

using dc::cli::build_compare_picture;
using dc::cli::build_map_picture;
using dc::cli::build_robust_picture;
using dc::cli::build_run_figure;
using dc::cli::ensure_picture_application;
using dc::cli::MapPicture;
using dc::cli::picture_format_of;
using dc::cli::PictureFormat;
using dc::cli::render_plot;
using dc::cli::RobustPicture;
using dc::cli::shown_steps;

using dc::study::Axis;
using dc::study::compute_metrics;
using dc::study::Grid;
using dc::study::Metric;
using dc::study::parse_axis;

using dc::model::Full_Scale;
using dc::model::ProcessState;
using dc::model::Search_Node_Mesh;

namespace {

// The returned state is already computed. The tests hand the picture builders only ps.get(), so
// the unique_ptr a test keeps stays the sole owner.
std::unique_ptr<ProcessState> computed(bool mode_q, double p_factor = 20)
{
    std::unique_ptr<ProcessState> ps = bench_plant(mode_q);
    // Set before Search_Node_Mesh runs, so that the results belong to this value and not to the
    // one bench_plant started with.
    ps->P_Factor = p_factor;
    Search_Node_Mesh(*ps);
    return ps;
}

// Returns the names in legend order, which the heat map test relies on when it compares the whole
// list.
QStringList legend_names(const QCustomPlot& plot)
{
    QStringList names;
    for (int i = 0; i < plot.legend->itemCount(); ++i) {
        // The cast yields null for legend items that stand for no plottable, and those are
        // skipped.
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(plot.legend->item(i))) {
            names << item->plottable()->name();
        }
    }
    return names;
}

// Matches any part of an entry, case-sensitively, so a caller can leave out numbers or units that
// follow the name.
bool has_entry(const QCustomPlot& plot, const QString& part)
{
    const QStringList names = legend_names(plot);
    return std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.contains(part); });
}

// The legend below the panels, in no panel's inset, where it would cover curves.
bool legend_outside_panels(const QCustomPlot& plot)
{
    // QCustomPlot puts its legend into an axis rect's inset layout by default, so a legend nobody
    // moved fails the second condition.
    return plot.legend->visible() && qobject_cast<QCPLayoutInset*>(plot.legend->layout()) == nullptr;
}

// Every finite value the graphs on `axis` draw.
std::vector<double> drawn_values(const QCustomPlot& plot, const QCPAxis* axis)
{
    // Values of several graphs on one axis are joined, graph after graph. NaN points, which
    // QCustomPlot draws as gaps, are left out, so the size of the result counts the points that
    // really appear.
    std::vector<double> values;
    for (int g = 0; g < plot.graphCount(); ++g) {
        // Compares the axis object itself: a graph on the right axis of the same panel does not
        // count for the left one.
        if (plot.graph(g)->valueAxis() != axis) {
            continue;
        }
        for (auto it = plot.graph(g)->data()->constBegin(); it != plot.graph(g)->data()->constEnd(); ++it) {
            if (std::isfinite(it->value)) {
                values.push_back(it->value);
            }
        }
    }
    return values;
}

// Takes the first text element placed directly in the top-level layout. Without one it returns an
// empty string, so a contains() check on it fails rather than crashes.
QString title_of(const QCustomPlot& plot)
{
    for (int i = 0; i < plot.plotLayout()->elementCount(); ++i) {
        if (auto* title = qobject_cast<QCPTextElement*>(plot.plotLayout()->elementAt(i))) {
            return title->text();
        }
    }
    return {};
}

class Pictures : public ::testing::Test {
protected:
    // Runs once, before the first test of this fixture. QCustomPlot is a widget, and Qt needs its
    // application object before any widget is made; tests that build a plot therefore use TEST_F
    // with this class.
    static void SetUpTestSuite() { ensure_picture_application(); }
};

TEST(ShownSteps, UpToFourTimesTheSlowestSettlingAtLeastAHundred)
{
    struct Case {
        // One settling step for each response shown together, NAN for a response that never
        // settles.
        std::vector<double> settling;
        bool whole;
        int shown;
    };
    // The rule in numbers: 4 * 19 = 76 is raised to 100, 4 * 40 = 160 stands, and 4 * 2000 = 8000
    // is cut to Full_Scale. The window of 1000 applies only when no finite settling step is left.
    const Case cases[] = {
        {{19}, false, 100},           // a fast response still gets 100 steps
        {{19, 40}, false, 160},       // the slowest one counts
        {{NAN, 30}, false, 120},      // one that never settles does not stretch the axis
        {{NAN}, false, 1000},         // none settles: a fixed window
        {{}, false, 1000},            //
        {{2000}, false, Full_Scale},  // never beyond the response
        {{19}, true, Full_Scale},     // on request the whole response
        {{25.5}, false, 102},         // whole steps, rounded up
    };
    for (const Case& c : cases) {
        // The first settling step labels a failing case; -1 stands for the empty list, which has
        // no element 0 to read.
        EXPECT_EQ(shown_steps(c.settling, c.whole), c.shown) << (c.settling.empty() ? -1 : c.settling[0]);
    }
}

TEST_F(Pictures, RunFigureHasThreePanelsEveryCurveNamedAndNoiseOnALogAxis)
{
    const auto ps = computed(false);
    const double settling = compute_metrics(*ps)[Metric::settling_step];
    // Stops here on NaN, because std::max further down would then quietly return 100 and the
    // expected axis range would mean nothing.
    ASSERT_TRUE(std::isfinite(settling));
    for (const bool whole : {false, true}) {
        const auto plot = build_run_figure({ps.get(), "line.ini", whole});
        const QList<QCPAxisRect*> panels = plot->axisRects();
        // ASSERT rather than EXPECT, since panels[0] to panels[2] are indexed below.
        ASSERT_EQ(panels.size(), 3);
        EXPECT_TRUE(legend_outside_panels(*plot));
        // Parts of legend entries; the numbers in them belong to the plant that computed(false)
        // yields and must follow if that plant changes.
        for (const char* entry : {"time response", "D_Ext = 3.6 mm", "settling band",
                                  "stable range 13 to 4095", "saturated set indexes", "noise",
                                  "actuator code", "quantization error", "operating point Mark = 2048"}) {
            EXPECT_TRUE(has_entry(*plot, entry))
                << entry << " in " << legend_names(*plot).join("|").toStdString();
        }
        EXPECT_TRUE(title_of(*plot).contains("line.ini")) << title_of(*plot).toStdString();
        EXPECT_TRUE(title_of(*plot).contains("V-actuated mode"));

        // The time axis: the transient, or every step on request; no data beyond it.
        const QCPAxis* steps = panels[0]->axis(QCPAxis::atBottom);
        // Restates the shown_steps rule for one response, but without its rounding up. The exact
        // comparison below therefore needs 4 * settling to be a whole number once it exceeds 100.
        const double shown = whole ? Full_Scale : std::max(100.0, 4 * settling);
        EXPECT_EQ(steps->range().upper, shown);
        // Graph data is kept sorted by key, so the last element holds the largest step drawn.
        EXPECT_LE(plot->graph(0)->data()->constEnd()[-1].key, shown);

        // Noise: logarithmic, and a saturated set index (noise below 0) is a gap, not a value.
        const QCPAxis* noise_axis = panels[1]->axis(QCPAxis::atLeft);
        EXPECT_EQ(noise_axis->scaleType(), QCPAxis::stLogarithmic);
        EXPECT_TRUE(noise_axis->label().contains("log"));
        const std::vector<double> noise = drawn_values(*plot, noise_axis);
        const int saturated = static_cast<int>(compute_metrics(*ps)[Metric::saturated_count]);
        // With no saturated index the count below would hold without a single gap having been
        // tested.
        ASSERT_GT(saturated, 0);
        // One value for every set index except the saturated ones, for both settings of whole: the
        // shortened time axis must not shorten the noise curve.
        EXPECT_EQ(static_cast<int>(noise.size()), Full_Scale - saturated);
        EXPECT_TRUE(std::all_of(noise.begin(), noise.end(), [](double v) { return v > 0; }));
        EXPECT_TRUE(panels[2]->axis(QCPAxis::atRight)->visible());  // the quantization error's own axis
    }
}

TEST_F(Pictures, CompareOverlaysTheFilesWithTheLegendBelowThePanels)
{
    const auto v = computed(false);
    const auto q = computed(true);
    const auto plot = build_compare_picture({{"v.ini", v.get()}, {"q.ini", q.get()}}, false);
    ASSERT_EQ(plot->axisRects().size(), 2);
    EXPECT_TRUE(legend_outside_panels(*plot));
    const QStringList names = legend_names(*plot);
    // Compares whole names, unlike has_entry: each file's entry must be its label and nothing
    // more.
    EXPECT_TRUE(names.contains("v.ini") && names.contains("q.ini")) << names.join("|").toStdString();
    EXPECT_TRUE(has_entry(*plot, "D_Ext"));
    EXPECT_TRUE(has_entry(*plot, "settling band"));
    const QCPAxis* noise_axis = plot->axisRects()[1]->axis(QCPAxis::atLeft);
    EXPECT_EQ(noise_axis->scaleType(), QCPAxis::stLogarithmic);
    const std::vector<double> noise = drawn_values(*plot, noise_axis);
    EXPECT_TRUE(std::all_of(noise.begin(), noise.end(), [](double v) { return v > 0; }));
}

// A 3 x 3 grid: one point not computed, one without a value, one outside the stable range.
struct MapFixture {
    // The picture stores the address of this member, so a fixture must stay where it was built and
    // outlive the use of its picture; a copy would still point at the first one's grid.
    Grid grid;
    MapPicture picture;
    MapFixture(std::vector<Metric> metrics, std::vector<std::vector<double>> values, bool two_fields)
    {
        // Three points: 0, 10 and 20. std::get throws if parse_axis returned something other than
        // an Axis, so a bad text ends the test at once.
        grid.axes.push_back(std::get<Axis>(parse_axis("P_Factor=0:20:3")));
        if (two_fields) {
            grid.axes.push_back(std::get<Axis>(parse_axis("I_Factor=0:200:3")));
        }
        // Read after the axes are in place: 3 points with one field, 9 with two.
        const size_t n = grid.point_count();
        picture.grid = &grid;
        picture.metrics = std::move(metrics);
        picture.values = std::move(values);
        for (std::vector<double>& v : picture.values) {
            // Gives each metric exactly one value per grid point: a short list is filled with 1, a
            // longer one is cut.
            v.resize(n, 1);
        }
        picture.outside.assign(n, 0);
        // Point 1 is the one outside the stable range, and the last is the one not computed: index
        // 8 with two fields, index 2 with one.
        picture.outside[1] = 1;
        picture.computed.assign(n, 1);
        picture.computed[n - 1] = 0;
        // One coordinate per axis, each the middle of its range, so the base point falls on a grid
        // point.
        picture.base = two_fields ? std::vector<double>{10, 100} : std::vector<double>{10};
        picture.base_label = "line.ini";
    }
};

TEST_F(Pictures, HeatMapsOnePanelAndColourBarPerMetricGapsNamed)
{
    const double nan = NAN;
    // Each list ends in nan because point 8 is not computed. The nan at index 2 of the noise list
    // is different: that point is computed but has no value, and so calls for the "no value (nan)"
    // entry.
    MapFixture f({Metric::stable_width, Metric::noise_at_mark, Metric::settling_step},
                 {{4000, 3000, 3900, 4050, 4083, 4000, 4010, 3990, nan},
                  {1e-4, 2e-4, nan, 1e-3, 1e-2, 3e-2, 5e-2, 1e-1, nan},  // four decades
                  {19, 25, 30, 40, 50, 60, 70, 80, nan}},
                 true);
    const auto plot = build_map_picture(f.picture, QSize());
    EXPECT_EQ(plot->axisRects().size(), 3);
    // Searches the plot's whole object tree, so the colour bars are found wherever the layout
    // nests them.
    const QList<QCPColorScale*> scales = plot->findChildren<QCPColorScale*>();
    ASSERT_EQ(scales.size(), 3);
    EXPECT_TRUE(legend_outside_panels(*plot));
    // Comparing the full list also fixes the order and rules out extra entries.
    EXPECT_EQ(legend_names(*plot),
              (QStringList{"base point (line.ini)", "operating point outside the stable range",
                           "no value (nan)", "not computed"}));
    int logarithmic = 0;
    for (const QCPColorScale* scale : scales) {
        const bool log = scale->dataScaleType() == QCPAxis::stLogarithmic;
        logarithmic += log ? 1 : 0;
        // Checked in both directions: a logarithmic bar must say so, and a linear one must not.
        // The next check ties the scale to the noise metric, so the order of the bars does not
        // matter.
        EXPECT_EQ(log, scale->axis()->label().contains("logarithmic"))
            << scale->axis()->label().toStdString();
        EXPECT_EQ(log, scale->axis()->label().startsWith("noise_at_mark"));
    }
    EXPECT_EQ(logarithmic, 1);
    // A point without a value or not computed holds no number in the value map.
    for (const QCPColorMap* map : plot->findChildren<QCPColorMap*>()) {
        if (map->colorScale() == nullptr) {
            continue;  // the layers that mark cells
        }
        // Index 2 on both axes is the last grid point, whichever axis runs fastest.
        EXPECT_TRUE(std::isnan(map->data()->cell(2, 2)));  // not computed
    }
}

TEST_F(Pictures, LinePlotsDrawNoiseLogarithmicAndNeverAValueWhereThereIsNone)
{
    const double nan = NAN;
    // The last point carries numbers, 2e-3 and 4002, although its computed flag is 0. The noise
    // panel must follow the flag and not draw the number.
    MapFixture f({Metric::noise_at_mark, Metric::stable_width}, {{1e-3, nan, 2e-3}, {4000, 4001, 4002}},
                 false);
    const auto plot = build_map_picture(f.picture, QSize());
    const QList<QCPAxisRect*> panels = plot->axisRects();
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels[0]->axis(QCPAxis::atLeft)->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_EQ(panels[1]->axis(QCPAxis::atLeft)->scaleType(), QCPAxis::stLinear);
    // x = 10 has no noise; x = 20 was not computed: nothing drawn at either on the noise panel.
    for (int g = 0; g < plot->graphCount(); ++g) {
        if (plot->graph(g)->valueAxis() != panels[0]->axis(QCPAxis::atLeft)) {
            continue;
        }
        for (auto it = plot->graph(g)->data()->constBegin(); it != plot->graph(g)->data()->constEnd(); ++it) {
            // A graph may hold a point at these keys as long as its value is NaN. Both keys are
            // exact as doubles, so == is reliable.
            if (it->key == 10 || it->key == 20) {
                EXPECT_TRUE(std::isnan(it->value)) << it->key << " drawn at " << it->value;
            }
        }
    }
    EXPECT_TRUE(has_entry(*plot, "no value (nan)"));
    EXPECT_TRUE(has_entry(*plot, "not computed"));
    EXPECT_TRUE(has_entry(*plot, "noise_at_mark"));
    EXPECT_TRUE(has_entry(*plot, "stable_width"));
}

TEST_F(Pictures, RobustHasTwoHistogramsAndNamesTheSaturatedBar)
{
    // The NAN among the noise values is the plant that must appear as the saturated bar. The
    // finite ones, 7e-4 and 8e-4, lie close together and so keep the axis linear.
    const RobustPicture picture{"line.ini", "9 plants", {4083, 4000, 4010}, {7e-4, NAN, 8e-4}};
    const auto plot = build_robust_picture(picture);
    EXPECT_EQ(plot->axisRects().size(), 2);
    EXPECT_TRUE(legend_outside_panels(*plot));
    EXPECT_TRUE(has_entry(*plot, "nominal plant"));
    EXPECT_TRUE(has_entry(*plot, "saturated at the operating point"));
    // Noise within two decades: a linear axis in mm.
    EXPECT_FALSE(plot->axisRects()[1]->axis(QCPAxis::atBottom)->label().contains("log"));

    // Noise over three decades: binned by its logarithm, labelled in mm at powers of ten.
    const RobustPicture spread{"line.ini", "9 plants", {4083, 4000, 4010, 4020}, {7e-4, 2e-3, 1e-1, 5e-1}};
    // The largest noise is 5e-1 / 7e-4, about 714 times the smallest, which is beyond the two
    // decades a linear axis is kept for.
    const auto log_plot = build_robust_picture(spread);
    const QCPAxis* noise_axis = log_plot->axisRects()[1]->axis(QCPAxis::atBottom);
    EXPECT_TRUE(noise_axis->label().contains("log scale")) << noise_axis->label().toStdString();
    // The cast gives null if the axis has a ticker of another kind, hence the ASSERT before it is
    // used.
    const auto ticker = noise_axis->ticker().dynamicCast<QCPAxisTickerText>();
    ASSERT_FALSE(ticker.isNull());
    // The axis coordinate is the base-10 logarithm, so -3 reads 0.001 and 0 reads 1. A missing
    // tick gives an empty string and fails too.
    EXPECT_EQ(ticker->ticks().value(-3), "0.001");
    EXPECT_EQ(ticker->ticks().value(0), "1");
    // The width panel stays linear.
    EXPECT_FALSE(log_plot->axisRects()[0]->axis(QCPAxis::atBottom)->label().contains("log"));
}

// Samples every third pixel in both directions, 234 by 167 points for a 700 x 500 image. An image
// that failed to load has no pixels and counts 0.
int colour_count(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            colours.insert(image.pixel(x, y));
        }
    }
    return static_cast<int>(colours.size());
}

// Every <text> of an SVG document; fails the test when it is no well-formed XML.
QStringList svg_texts(const QByteArray& svg)
{
    QStringList texts;
    QXmlStreamReader xml(svg);
    // The reader is also at its end after a parse error, so the loop finishes on broken input and
    // the check after it reports the error.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("text")) {
            // Text inside child elements is joined in; without this option a nested element would
            // be an error.
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return texts;
}

TEST_F(Pictures, EveryKindInEveryFormatHasItsSizeShowsSomethingAndKeepsItsTextAsText)
{
    // The state, the map and the robust data are declared before the plots made from them, so they
    // are destroyed after them.
    const auto ps = computed(false);
    MapFixture map({Metric::stable_width}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, true);
    const RobustPicture robust{"line.ini", "3 plants", {4083, 4000, 4010}, {7e-4, 9e-4, 8e-4}};
    struct Kind {
        const char* name;
        // Owning the plot makes Kind movable but not copyable, so the loop below takes each one by
        // reference.
        std::unique_ptr<QCustomPlot> plot;
        const char* text;  // a label the picture must hold as text
    };
    Kind kinds[] = {
        {"run", build_run_figure({ps.get(), "line.ini", false}), "set index [code]"},
        {"compare", build_compare_picture({{"a.ini", ps.get()}}, false), "diameter [mm]"},
        {"map", build_map_picture(map.picture, QSize()), "stable_width [codes]"},
        {"robust", build_robust_picture(robust), "plants of the design"},
    };
    const QSize size(700, 500);
    for (Kind& kind : kinds) {
        QByteArray png, pdf, svg;
        // render_plot returns an error text, empty on success, and puts the bytes into its last
        // argument. A failure stops the test before those bytes are decoded.
        ASSERT_EQ(render_plot(*kind.plot, size, PictureFormat::Png, png), "") << kind.name;
        const QImage image = QImage::fromData(png, "PNG");
        EXPECT_EQ(image.size(), size) << kind.name;
        EXPECT_GT(colour_count(image), 5) << kind.name;
        // qRgb is fully opaque, so a transparent corner fails as well as a coloured one.
        EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255)) << kind.name << ": a white background";

        // The same plot is rendered three times in a row, so one export must leave it fit for the
        // next.
        ASSERT_EQ(render_plot(*kind.plot, size, PictureFormat::Pdf, pdf), "") << kind.name;
        EXPECT_TRUE(pdf.startsWith("%PDF")) << kind.name;
        // One point a pixel.
        EXPECT_TRUE(QRegularExpression(R"(/MediaBox \[0 0 700(\.0+)? 500(\.0+)?\])")
                        .match(QString::fromLatin1(pdf))
                        .hasMatch())
            << kind.name;

        ASSERT_EQ(render_plot(*kind.plot, size, PictureFormat::Svg, svg), "") << kind.name;
        EXPECT_TRUE(svg.contains("viewBox=\"0 0 700 500\"")) << kind.name;
        const QStringList texts = svg_texts(svg);
        // The label must be the whole content of one text element; text drawn as outlines or split
        // into pieces would not be found.
        EXPECT_TRUE(texts.contains(QString::fromUtf8(kind.text)))
            << kind.name << ": " << texts.join("|").toStdString();
    }
    // The upper-case extension checks that case is ignored.
    EXPECT_EQ(picture_format_of("a.SVG"), PictureFormat::Svg);
    EXPECT_EQ(picture_format_of("a.pdf"), PictureFormat::Pdf);
    EXPECT_EQ(picture_format_of("a.png"), PictureFormat::Png);
}

}  // namespace
