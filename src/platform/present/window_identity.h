// How the desktop recognises the game's window: its class (the X11 WM_CLASS
// and the Wayland app id) is the menu entry's name, so docks group the
// window with its launcher, and the window carries the game's icon.
#pragma once

#include <string>

struct SDL_Window;

namespace engine {

// The name the desktop entry and the metadata carry (the build's app id).
const char* app_id();

// Names the window class after the app id. Before the video subsystem
// starts; a class the player set in the environment is kept.
void name_window_class();

// Gives the window the icon drawn from `svg_path` (our desktop icon, copied
// beside the assets). False when the image library or the file cannot be
// had: the desktop's generic icon stays, and nothing else changes.
bool give_window_icon(SDL_Window* window, const std::string& svg_path);

// Where a player's rating goes: on a desktop the game's page in the software
// centre (an appstream: address, which GNOME Software and KDE Discover
// take), in the browser the project's page. open_store_page() hands it to the
// desktop's opener (or a new browser tab).
std::string store_page_url();
void open_store_page();

}  // namespace engine
