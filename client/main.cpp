#include <iostream>
#include <string>
#include <vector>

#include "client/Client.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseClientOptions(args, error);
    if (!options) {
        std::cerr << "museum: " << error << "\n"
                  << "usage: museum [--res DIR] [--scene FILE] [--data DIR] [--mode Developing|QA|Release]\n"
                  << "              [--frames N] [--seconds S] [--virtual-clock]\n"
                  << "              [--account-server URL] [--game-server HOST:PORT]\n"
                  << "              [--bundles DIR [--hot-update URL]] [--dump-ui FILE] [--screenshot FILE.png]\n"
                  << "              [--play | --script FILE]\n";
        return 2;
    }
    return RunClient(*options);
}
