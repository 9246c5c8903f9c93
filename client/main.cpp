/*
 * Passes the arguments after the program name to ClientMain and returns its result as exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "client/Client.h"

int main(int argc, char** argv) { return ClientMain({argv + 1, argv + argc}, std::cout, std::cerr); }
