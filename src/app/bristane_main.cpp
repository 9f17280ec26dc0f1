/*
 * Hands the command line to reporter::Main and returns its result as the exit status.
 */
#include "reporter/Bristane.h"

int main(int argc, char** argv)
{
    return reporter::Main(argc, argv);
}
