#!/bin/sh
# Writes the Markdown file IN as the HTML page OUT with the title TITLE, using cmark.
# Usage: markdown_to_html.sh CMARK IN OUT TITLE
set -eu
cmark=$1 in=$2 out=$3 title=$4
{
    printf '%s\n' '<!DOCTYPE html>' '<html lang="en">' '<head>' '<meta charset="utf-8">'
    printf '<title>%s</title>\n' "$title"
    printf '%s\n' '</head>' '<body>'
    "$cmark" --to html "$in"
    printf '%s\n' '</body>' '</html>'
} >"$out.new"
mv "$out.new" "$out"
