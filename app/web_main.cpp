// aliftaxi in a browser page: the same game, the browser's loop.
#include "game_classes.h"
#include "platform/web/web_app.h"

int main(int argc, char** argv) { return engine::run_web_app(argc, argv, game::game_classes()); }
