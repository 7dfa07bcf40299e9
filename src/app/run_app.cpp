#include "app/run_app.h"

#include <cstdio>

namespace lk::app {

int run_app(int, char**)
{
    // FIXME: the desktop window arrives with the GTK shell.
    std::fputs("error while running Larkspire: the desktop window is not part of this build yet\n", stderr);
    return 1;
}

} // namespace lk::app
