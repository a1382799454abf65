// diameter_study report as a reader gets it: valid HTML5 (tidy), one file without scripts
// or outside references, its tables the --json outputs of the same study, and in a real
// browser (headless Chromium) a page that shows its title and prints on few A4 pages.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

#include "study_process.h"

namespace {

// A program the test packages install; the test fails without it, as test.sh installs it.
QString tool(const char* name)
{
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    EXPECT_FALSE(found.isEmpty()) << name
                                  << " is missing: run scripts/ensure_packages.sh with the test packages";
    return found;
}

StudyRun run_tool(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    StudyRun run;
    EXPECT_TRUE(process.waitForFinished(5 * 60 * 1000)) << program.toStdString() << " did not finish";
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Headless Chromium with a fresh profile and nothing fetched; the sandbox needs a user
// other than root.
StudyRun chromium(const QStringList& arguments, const QString& folder)
{
    QStringList flags{"--headless",
                      "--disable-gpu",
                      "--no-first-run",
                      "--disable-background-networking",
                      "--disable-component-update",
                      "--disable-sync",
                      "--hide-scrollbars",
                      "--user-data-dir=" + folder + "/chromium-profile"};
    if (::geteuid() == 0) {
        flags << "--no-sandbox";
    }
    return run_tool(tool("chromium"), flags + arguments, folder);
}

// The numbers of the table rows of class `table_class`: metric name -> the cells' exact values.
QMap<QString, QStringList> table_values(const QString& html, const QString& table_class)
{
    QMap<QString, QStringList> rows;
    const qsizetype start = html.indexOf("<table class=\"" + table_class + "\">");
    EXPECT_GE(start, 0) << "no table " << table_class.toStdString();
    const QString table = html.mid(start, html.indexOf("</table>", start) - start);
    const QRegularExpression row(R"re(<tr><th scope="row">([^<]+)</th>(.*)</tr>)re");
    const QRegularExpression value(R"re(data-value="([^"]*)")re");
    for (auto m = row.globalMatch(table); m.hasNext();) {
        const auto r = m.next();
        QStringList values;
        for (auto v = value.globalMatch(r.captured(2)); v.hasNext();) {
            values << v.next().captured(1);
        }
        rows.insert(r.captured(1), values);
    }
    return rows;
}

// A cell's value and the JSON one are the same number (or both null).
void expect_same(const QString& cell, const QJsonValue& json, const std::string& where)
{
    const QJsonValue parsed = QJsonDocument::fromJson(("[" + cell + "]").toUtf8()).array().at(0);
    if (json.isNull()) {
        EXPECT_TRUE(parsed.isNull()) << where << ": " << cell.toStdString();
    } else {
        EXPECT_EQ(parsed.toDouble(), json.toDouble()) << where << ": " << cell.toStdString();
    }
}

TEST_F(StudyProgram, ReportIsValidSelfContainedAndHoldsTheJsonOutputs)
{
    write("sys.ini", V_Set);
    write("q.ini", "448\n3.6\n2\n150\n3\n2\n-3\n4\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n3.6\n");
    const StudyRun report =
        study({"report", "--out", "report.html", "--robust", "--margin", "Speed_Max_Err=2", "--map", "--x",
               "P_Factor=10:30:3", "--y", "I_Factor=50:150:3", "--metric", "stable_width,noise_at_mark",
               "--compare", "q.ini", "--jobs", "2"});
    ASSERT_EQ(report.exit_code, 0) << report.err.toStdString();
    const QString html = QString::fromUtf8(read("report.html"));
    ASSERT_TRUE(html.startsWith("<!DOCTYPE html>"));

    // Valid HTML5: tidy finds neither errors nor warnings.
    const StudyRun tidy = run_tool(tool("tidy"), {"-q", "-e", "report.html"}, folder());
    EXPECT_EQ(tidy.exit_code, 0) << tidy.err.toStdString();

    // One file: no scripts, nothing loaded from elsewhere; the pictures are inline SVG with text.
    EXPECT_FALSE(html.contains("<script", Qt::CaseInsensitive));
    // (The heat maps' cells are images inside their SVG, as data: URIs.)
    EXPECT_FALSE(QRegularExpression(R"re((src|href)="(?!data:))re").match(html).hasMatch());
    EXPECT_EQ(html.count("<svg"), 4);  // the figure, robust, map, compare
    EXPECT_TRUE(html.contains("set index [code]</text>")) << "the figure's text kept as text";
    EXPECT_TRUE(html.contains("@media print") && html.contains("size: A4"));
    EXPECT_TRUE(html.contains("name=\"viewport\""));
    for (const char* section : {"settings", "run", "robust", "map", "compare"}) {
        EXPECT_TRUE(html.contains(QString("<section id=\"%1\">\n<h2>").arg(section))) << section;
    }

    // The tables: the --json outputs of the same study, value for value.
    const QJsonObject run =
        QJsonDocument::fromJson(study({"run", "--json"}).out).object()["metrics"].toObject();
    ASSERT_FALSE(run.isEmpty());
    const QMap<QString, QStringList> run_rows = table_values(html, "run");
    ASSERT_EQ(run_rows.size(), run.size());
    for (auto it = run.begin(); it != run.end(); ++it) {
        ASSERT_EQ(run_rows.value(it.key()).size(), 1) << it.key().toStdString();
        expect_same(run_rows.value(it.key())[0], it.value(), "run " + it.key().toStdString());
    }

    const QJsonObject robust =
        QJsonDocument::fromJson(study({"robust", "--json", "--margin", "Speed_Max_Err=2"}).out)
            .object()["metrics"]
            .toObject();
    ASSERT_FALSE(robust.isEmpty());
    const QMap<QString, QStringList> robust_rows = table_values(html, "robust");
    ASSERT_EQ(robust_rows.size(), robust.size());
    const QStringList summary = {"nominal", "worst", "worst_plant", "p5", "p50", "p95", "undefined"};
    for (auto it = robust.begin(); it != robust.end(); ++it) {
        const QStringList cells = robust_rows.value(it.key());
        ASSERT_EQ(cells.size(), summary.size()) << it.key().toStdString();
        for (int c = 0; c < summary.size(); ++c) {
            expect_same(cells[c], it.value().toObject()[summary[c]],
                        "robust " + it.key().toStdString() + " " + summary[c].toStdString());
        }
    }

    const QJsonArray compare =
        QJsonDocument::fromJson(study({"compare", "sys.ini", "q.ini", "--json"}).out).array();
    ASSERT_EQ(compare.size(), 2);
    const QMap<QString, QStringList> compare_rows = table_values(html, "compare");
    for (const QString& metric : run.keys()) {
        ASSERT_EQ(compare_rows.value(metric).size(), 2) << metric.toStdString();
        for (int f = 0; f < 2; ++f) {
            expect_same(compare_rows.value(metric)[f], compare[f].toObject()["metrics"].toObject()[metric],
                        "compare " + metric.toStdString());
        }
    }
    // The settings with their names and units.
    EXPECT_TRUE(
        html.contains("<tr><th scope=\"row\">D_Ext</th><td class=\"number\" data-value=\"3.6\">3.6</td>"
                      "<td>mm</td></tr>"));
}

// Pixels of `image` in the band of rows [top, bottom) darker than mid grey: text.
int dark_pixels(const QImage& image, int top, int bottom)
{
    int dark = 0;
    for (int y = top; y < bottom && y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return dark;
}

TEST_F(StudyProgram, ReportShowsItsTitleInABrowserAndPrintsOnFewA4Pages)
{
    write("sys.ini", V_Set);
    ASSERT_EQ(study({"report", "--out", "report.html"}).exit_code, 0);
    const QString page = "file://" + path("report.html");

    const StudyRun dom = chromium({"--dump-dom", page}, folder());
    ASSERT_EQ(dom.exit_code, 0) << dom.err.toStdString();
    EXPECT_TRUE(dom.out.contains("<h1>Diameter control study of sys.ini</h1>"))
        << dom.out.left(400).toStdString();

    // A desktop's width and a phone's: the title is drawn at the top, the page is no blank.
    for (const QSize window : {QSize(1200, 1400), QSize(390, 844)}) {
        const QString shot = QString("shot-%1.png").arg(window.width());
        const StudyRun run =
            chromium({QString("--window-size=%1,%2").arg(window.width()).arg(window.height()),
                      "--screenshot=" + path(shot), page},
                     folder());
        ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
        const QImage image(path(shot));
        ASSERT_EQ(image.size(), window) << shot.toStdString();
        EXPECT_GT(dark_pixels(image, 0, 60), 200) << shot.toStdString() << ": no title at the top";
        EXPECT_GT(colour_count(image), 20) << shot.toStdString();
        // Nothing wider than the phone: the right edge of the page stays white beside the text.
        if (window.width() < 500) {
            EXPECT_EQ(dark_pixels(image.copy(window.width() - 4, 0, 4, window.height()), 0, window.height()),
                      0);
        }
    }

    const StudyRun print =
        chromium({"--no-pdf-header-footer", "--print-to-pdf=" + path("report.pdf"), page}, folder());
    ASSERT_EQ(print.exit_code, 0) << print.err.toStdString();
    const StudyRun info = run_tool(tool("pdfinfo"), {path("report.pdf")}, folder());
    ASSERT_EQ(info.exit_code, 0) << info.err.toStdString();
    const auto pages = QRegularExpression(R"(Pages:\s+(\d+))").match(QString::fromUtf8(info.out));
    ASSERT_TRUE(pages.hasMatch()) << info.out.toStdString();
    EXPECT_GE(pages.captured(1).toInt(), 1);
    EXPECT_LE(pages.captured(1).toInt(), 3) << "settings, metrics and the figure fit on three A4 pages";
    EXPECT_TRUE(info.out.contains("A4")) << info.out.toStdString();
}

}  // namespace
