#include "console/scripted.h"
#include "game/cycle.h"

// Temporary entry until the terminal back end lands.
int main() {
  chess::console::ScriptedBackend backend;
  chess::console::UseBackend(backend);
  return chess::RunGame().status;
}
