// aliftaxi: the command line, the window or the headless console.
#include "game_classes.h"
#include "platform/host/app.h"

int main(int argc, char** argv) { return engine::run_app(argc, argv, game::game_classes()); }
