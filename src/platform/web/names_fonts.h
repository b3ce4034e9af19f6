// The names fonts are not in the browser's asset package (they would double
// what every player downloads): the page fetches one the first time a label
// needs it, writes it where the desktop keeps it, and the labels are drawn
// again. Until then the label shows boxes.
#pragma once

namespace engine {

// Lets the text drawing ask the page for a names font.
void fetch_names_fonts_on_demand();

}  // namespace engine
