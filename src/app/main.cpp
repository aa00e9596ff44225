/*
 * Hands the whole run, from arguments to exit code, to LaporaApplication::run.
 */
#include "app/application.h"

int main(int argc, char *argv[])
{
    return LaporaApplication::run(argc, argv);
}
