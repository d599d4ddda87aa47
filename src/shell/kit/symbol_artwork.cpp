/*
 * Holds hand-drawn SVG for a fixed set of symbol names and looks one up by exact name. Each entry
 * is complete SVG text on a 16 x 16 view box, pasted into a shared wrapper at compile time.
 * Everything is drawn in black, either by the default fill or with stroke '#000' on outlines.
 * symbols.cpp uses only the shape's coverage and floods it with one colour afterwards. An entry is
 * reached through symbolIcon only if its name also appears in the symbol table there.
 */
#include "shell/kit/symbol_artwork.h"

#include <array>
#include <utility>

namespace kelto::kit {
namespace {

// Adjacent string literals join into one constant, so no entry is assembled at run time. The
// #undef after the table keeps the macro from reaching any later code in this file.
#define KELTO_SVG(body) \
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>" body "</svg>"

// The count 12 is written out and must be raised with each added entry; more initialisers than the
// count fail to compile. The names here are matched byte for byte against the names in the symbol
// table.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kArtwork = {{
    {"briefcase",
     KELTO_SVG("<path fill='none' stroke='#000' stroke-width='1.5' d='M5.75 4.5V3.25h4.5V4.5'/>"
               "<rect x='1' y='4.5' width='14' height='9.5' rx='1.5'/>")},
    {"calendar.day.timeline.left",
     KELTO_SVG("<rect x='1' y='2' width='14' height='13' rx='2' fill='none' stroke='#000' "
               "stroke-width='1.5'/><rect x='1' y='2' width='14' height='3.5' rx='1.5'/>"
               "<rect x='3.5' y='7.5' width='1.5' height='5.5'/><rect x='6.5' y='7.5' width='6' "
               "height='2'/><rect x='6.5' y='11' width='4' height='2'/>")},
    {"cart",
     KELTO_SVG("<path fill='none' stroke='#000' stroke-width='1.5' stroke-linejoin='round' "
               "d='M0.75 1.75h2.5l1.75 8.5h8l1.5-6H4'/><circle cx='5.5' cy='13.5' r='1.5'/>"
               "<circle cx='12' cy='13.5' r='1.5'/>")},
    {"chart.bar",
     KELTO_SVG("<rect x='1.5' y='8' width='3' height='7' rx='0.75'/><rect x='6.5' y='1' width='3' "
               "height='14' rx='0.75'/><rect x='11.5' y='5' width='3' height='10' rx='0.75'/>")},
    {"chart.bar.xaxis",
     KELTO_SVG("<rect x='2' y='7' width='3' height='6' rx='0.75'/><rect x='6.5' y='1' width='3' "
               "height='12' rx='0.75'/><rect x='11' y='4' width='3' height='9' rx='0.75'/>"
               "<rect x='0.5' y='14' width='15' height='1.5' rx='0.75'/>")},
    {"chart.pie",
     KELTO_SVG("<path d='M7.25 1.05A7 7 0 1 0 14.95 8.75H7.25Z'/><path d='M8.75 0.05V7.25h7.2A7.2 "
               "7.2 0 0 0 8.75 0.05Z'/>")},
    {"chevron.left.forwardslash.chevron.right",
     KELTO_SVG("<path fill='none' stroke='#000' stroke-width='1.6' stroke-linecap='round' "
               "stroke-linejoin='round' d='M4.5 4L1 8l3.5 4M11.5 4L15 8l-3.5 4M9.5 2.5l-3 11'/>")},
    {"cup.and.saucer",
     KELTO_SVG("<path d='M2 3h9.5v5a4 4 0 0 1-4 4h-1.5a4 4 0 0 1-4-4Z'/><path fill='none' "
               "stroke='#000' stroke-width='1.5' d='M11.5 4.5h1a2 2 0 0 1 0 4h-1'/>"
               "<rect x='0.5' y='13.5' width='14' height='1.5' rx='0.75'/>")},
    {"megaphone",
     KELTO_SVG("<path d='M1 6h3l8-4.5v13L4 10H1Z'/><path d='M4.5 10.5l1.5 4.5h2l-1-4'/>"
               "<rect x='13.25' y='6' width='2' height='4' rx='1'/>")},
    {"minus.magnifyingglass",
     KELTO_SVG("<circle cx='6.5' cy='6.5' r='5' fill='none' stroke='#000' stroke-width='1.5'/>"
               "<path fill='none' stroke='#000' stroke-width='2' stroke-linecap='round' "
               "d='M10.25 10.25L14.5 14.5'/><rect x='4' y='5.75' width='5' height='1.5' rx='0.75'/>")},
    {"plus.magnifyingglass",
     KELTO_SVG("<circle cx='6.5' cy='6.5' r='5' fill='none' stroke='#000' stroke-width='1.5'/>"
               "<path fill='none' stroke='#000' stroke-width='2' stroke-linecap='round' "
               "d='M10.25 10.25L14.5 14.5'/><rect x='4' y='5.75' width='5' height='1.5' rx='0.75'/>"
               "<rect x='5.75' y='4' width='1.5' height='5' rx='0.75'/>")},
    {"timer",
     KELTO_SVG("<circle cx='8' cy='9' r='6' fill='none' stroke='#000' stroke-width='1.5'/>"
               "<rect x='6' y='0.5' width='4' height='1.5' rx='0.75'/><path d='M7.25 9V5h1.5v4Z'/>"
               "<path fill='none' stroke='#000' stroke-width='1.5' stroke-linecap='round' "
               "d='M13 3.5l1 1'/>")},
}};

#undef KELTO_SVG

}  // namespace

// Linear scan comparing every name, exact and case-sensitive, until one matches; this table is not
// sorted, unlike the one searched in symbols.cpp. The returned view points into string literals,
// so it stays valid for the program's whole run.
std::optional<std::string_view> symbolArtwork(std::string_view symbol) {
    for (const auto& [name, svg] : kArtwork) {
        if (name == symbol) return svg;
    }
    return std::nullopt;
}

}  // namespace kelto::kit
