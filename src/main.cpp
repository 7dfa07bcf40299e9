#include <cstdio>
#include <cstdlib>

#include "app/window/run_app.h"

int main(int argc, char** argv)
{
    if (std::getenv("LARKSPIRE_LOAD_CREW")) {
        // FIXME: the load-test crew worker is not built yet.
        std::fputs("Larkspire load-test crew: the crew worker is not part of this build\n", stderr);
        return 2;
    }
    return lk::app::run_app(argc, argv);
}
