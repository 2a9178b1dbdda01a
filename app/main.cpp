/*
 * Forwards the arguments unchanged; what run_command returns becomes the exit code.
 */
#include "app/command.hpp"

int main(int argc, char** argv) {
    return mobgates::run_command(argc, argv);
}
