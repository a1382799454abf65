#pragma once
// The study's report as one HTML5 page: its sections, tables and pictures in the page itself
// (SVG inline), a style sheet for the screen, a phone's width and A4 print, no scripts.

#include <QByteArray>

#include <string>
#include <vector>

namespace dc::cli {

// A cell: its text for people and, for a number, its exact value as the --json outputs write
// it (the cell's data-value attribute; "" for none).
struct ReportCell {
    std::string text;
    std::string value;
};

struct ReportTable {
    std::string caption;
    std::vector<std::string> header;
    std::vector<std::vector<ReportCell>> rows;
};

struct ReportSection {
    std::string id;  // the section's anchor and the class of its tables, e.g. "metrics"
    std::string heading;
    std::string sentence;  // what the section shows
    std::vector<ReportTable> tables;
    std::vector<std::string> figures;  // SVG documents (as QSvgGenerator writes them)
    std::vector<std::string> figure_captions;
};

struct Report {
    std::string title;
    std::vector<std::string> facts;  // lines under the title: program, date, base file
    std::vector<ReportSection> sections;
};

// `text` with &, <, > and " as HTML entities.
std::string html_escaped(const std::string& text);

// An SVG document as an element of the page: without its XML declaration and its physical
// size, so that the page's style sheet scales it to the column's width.
std::string inline_svg(const std::string& svg, const std::string& label);

std::string report_html(const Report& report);

}  // namespace dc::cli
