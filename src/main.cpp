/*
 * Runs the load crew if LARKSPIRE_LOAD_CREW is set, otherwise the app.
 */
#include <cstdlib>

#include "app/window/run_app.h"
#include "load/crew_process.h"

int main(int argc, char** argv)
{
    if (std::getenv("LARKSPIRE_LOAD_CREW"))
        return lk::load::run_load_crew();
    return lk::app::run_app(argc, argv);
}
