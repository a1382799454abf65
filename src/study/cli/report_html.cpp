// The study's report as one HTML5 page (report_html.h).
#include "study/cli/report_html.h"

#include <cstring>

namespace dc::cli {

namespace {

// Screen: one readable column; phone: the tables scroll sideways, the pictures shrink;
// print: A4 with margins, a section does not start at a page's foot, pictures stay whole.
const char* const Style_Sheet = R"(
  html { font-family: "Liberation Sans", Arial, Helvetica, sans-serif; color: #111; background: #fff; }
  body { max-width: 62rem; margin: 0 auto; padding: 1rem; line-height: 1.4; }
  h1 { font-size: 1.6rem; margin: 0 0 0.3rem; }
  h2 { font-size: 1.25rem; margin: 2rem 0 0.4rem; border-bottom: 1px solid #bbb; }
  p.facts { margin: 0; color: #444; }
  .scroll { overflow-x: auto; }
  table { border-collapse: collapse; margin: 0.5rem 0 1rem; font-size: 0.9rem; }
  caption { text-align: left; font-weight: bold; padding: 0.2rem 0; }
  th, td { border: 1px solid #ccc; padding: 0.15rem 0.5rem; text-align: left; vertical-align: top; }
  td.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
  thead th { background: #eef3f8; }
  figure { margin: 0.5rem 0 1rem; }
  figure svg { width: 100%; height: auto; display: block; }
  figcaption { font-size: 0.9rem; color: #444; }
  @media (max-width: 40rem) {
    body { padding: 0.5rem; }
    table { font-size: 0.8rem; }
  }
  @page { size: A4; margin: 15mm; }
  @media print {
    body { max-width: none; padding: 0; font-size: 10pt; }
    h2 { break-after: avoid; page-break-after: avoid; }
    figure, tr { break-inside: avoid; page-break-inside: avoid; }
    .scroll { overflow: visible; }
    a { color: inherit; text-decoration: none; }
  }
)";

// A cell counts as a number by its exact value, not by its displayed text: text "12" with an empty
// value is set as plain text, while text "12" with value "12.0" is right-aligned and carries the
// value.
bool is_number(const ReportCell& cell) { return !cell.value.empty(); }

// Appends to the page in place. `id` becomes a class and not an id attribute, because a section
// may hold several tables and an id must be unique in a page.
void add_table(std::string& html, const ReportTable& table, const std::string& id)
{
    html += "<div class=\"scroll\">\n<table class=\"" + html_escaped(id) + "\">\n<caption>" +
            html_escaped(table.caption) + "</caption>\n<thead><tr>";
    for (const std::string& name : table.header) {
        html += "<th scope=\"col\">" + html_escaped(name) + "</th>";
    }
    html += "</tr></thead>\n<tbody>\n";
    for (const std::vector<ReportCell>& row : table.rows) {
        html += "<tr>";
        // The column is tested before the kind of cell: cell 0 is the row's heading even when it
        // has a value, and that value is then not written. A row's length is not compared with the
        // header's, so the caller must keep the two equal.
        for (size_t c = 0; c < row.size(); ++c) {
            const ReportCell& cell = row[c];
            if (c == 0) {
                html += "<th scope=\"row\">" + html_escaped(cell.text) + "</th>";
            } else if (is_number(cell)) {
                html += "<td class=\"number\" data-value=\"" + html_escaped(cell.value) + "\">" +
                        html_escaped(cell.text) + "</td>";
            } else {
                html += "<td>" + html_escaped(cell.text) + "</td>";
            }
        }
        html += "</tr>\n";
    }
    html += "</tbody>\n</table>\n</div>\n";
}

}  // namespace

// Works in one pass over the input, so the ampersand of an entity just written is not escaped
// again: R&D becomes R&amp;D. Other bytes pass unchanged, which keeps UTF-8 whole. The apostrophe
// is not replaced, so an attribute filled from this must stand in double quotes.
std::string html_escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Cuts the document at its root element, rewrites the opening tag alone and joins the rest back
// unchanged. Only `label` is escaped; the drawing goes into the page as markup. Without a complete
// opening tag the result is empty, and report_html then writes a figure with just its caption.
std::string inline_svg(const std::string& svg, const std::string& label)
{
    const size_t start = svg.find("<svg");
    std::string element = start == std::string::npos ? std::string() : svg.substr(start);
    // The first > is taken as the end of the opening tag, so no attribute value in that tag may
    // contain one. An empty element also gives npos here, so one test covers both failures.
    const size_t tag_end = element.find('>');
    if (tag_end == std::string::npos) {
        return {};
    }
    // The physical size (in mm) out of the opening tag, a name for screen readers in.
    std::string tag = element.substr(0, tag_end);
    // The leading space keeps names that merely end in width or height, such as stroke-width, from
    // matching. A tag with width="80mm" height="60mm" viewBox="0 0 80 60" keeps just the viewBox,
    // which still gives the picture its proportions.
    for (const char* attribute : {" width=\"", " height=\""}) {
        const size_t at = tag.find(attribute);
        // The search starts behind the opening quote, otherwise it would find that one. A missing
        // attribute or closing quote gives npos, and the tag stays as it is.
        const size_t value_end = at == std::string::npos ? at : tag.find('"', at + std::strlen(attribute));
        if (value_end != std::string::npos) {
            tag.erase(at, value_end + 1 - at);
        }
    }
    tag += " role=\"img\" aria-label=\"" + html_escaped(label) + "\"";
    return tag + element.substr(tag_end);
}

std::string report_html(const Report& report)
{
    // The style sheet goes in unescaped: HTML does not decode entities inside a style element, so
    // the quotes around its font name would break.
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta name=\"generator\" content=\"diameter_study\">\n<title>" +
        html_escaped(report.title) + "</title>\n<style>" + Style_Sheet + "</style>\n</head>\n<body>\n";
    html += "<header>\n<h1>" + html_escaped(report.title) + "</h1>\n";
    for (const std::string& fact : report.facts) {
        html += "<p class=\"facts\">" + html_escaped(fact) + "</p>\n";
    }
    html += "</header>\n<main>\n";
    for (const ReportSection& section : report.sections) {
        html += "<section id=\"" + html_escaped(section.id) + "\">\n<h2>" + html_escaped(section.heading) +
                "</h2>\n<p>" + html_escaped(section.sentence) + "</p>\n";
        for (size_t f = 0; f < section.figures.size(); ++f) {
            // A figure beyond the end of the captions gets an empty one: with three figures and
            // two captions the third has "". The same text serves as the picture's name for screen
            // readers.
            const std::string caption = f < section.figure_captions.size() ? section.figure_captions[f] : "";
            html += "<figure>\n" + inline_svg(section.figures[f], caption) + "\n<figcaption>" +
                    html_escaped(caption) + "</figcaption>\n</figure>\n";
        }
        for (const ReportTable& table : section.tables) {
            add_table(html, table, section.id);
        }
        html += "</section>\n";
    }
    html += "</main>\n</body>\n</html>\n";
    return html;
}

}  // namespace dc::cli
