// Writes the reference renders of every engine (tests/support/ReferenceCases.h) into a folder:
//   nimbra_write_references <folder>
// Run it on the code whose sound is to be kept, before changing an engine.

#include "tests/support/ReferenceCases.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <folder>\n";
        return 2;
    }

    for (const auto& c : reference::cases())
    {
        const std::string path = std::string (argv[1]) + "/" + c.name + ".f32";

        if (! reference::write (path, reference::render (c)))
        {
            std::cerr << "cannot write " << path << "\n";
            return 1;
        }

        std::cout << path << "\n";
    }

    return 0;
}
