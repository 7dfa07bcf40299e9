#include <cstdlib>

#include <gtest/gtest.h>

#include "load/crew_process.h"

// Started again with LARKSPIRE_LOAD_CREW, the suite's own program is a crew, as the
// application's is.
int main(int argc, char** argv)
{
    if (std::getenv("LARKSPIRE_LOAD_CREW"))
        return lk::load::run_load_crew();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
