// A program in the middle of a step with the word processor: it obtains it (pipe, profile, module and
// start time from its arguments), opens a document, writes "started PID" and waits to be killed.
#include "platform/WordApplication.h"

#include <csignal>
#include <cstdio>
#include <string>

#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: writer_step PIPE PROFILE MODULE START_SECONDS\n");
        return 2;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives the test that started it
    platform::WordOptions options;
    options.pipeName = argv[1];
    options.profileDir = argv[2];
    options.module = argv[3];
    options.startSeconds = std::stoi(argv[4]);
    std::string error;
    auto word = platform::ObtainWordProcessor(options, error);
    if (!word) {
        std::printf("no word processor: %s\n", error.c_str());
        return 1;
    }
    auto document = word->DocumentsAdd();
    if (!document) {
        std::printf("no document\n");
        return 1;
    }
    std::printf("started %d\n", word->StartedProcessId());
    std::fflush(stdout);
    for (;;)
        pause();
}
