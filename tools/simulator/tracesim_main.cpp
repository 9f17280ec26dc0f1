// tracesim: the traceability service simulator as a program, for the demo.
#include "simulator/Simulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <pthread.h>

namespace {

// Appends the simulator's seed-format description to the usage text, so the help output always
// matches what LoadSeedFile accepts.
void PrintHelp()
{
    std::cout << "Usage: tracesim [--port N] [--data DIR] [--seed FILE] [--host 127.0.0.1]\n"
                 "\n"
                 "Serves the traceability service's seven SOAP operations on a loopback address.\n"
                 "  --port N     port to listen on; 0 (default) picks a free one and prints it\n"
                 "  --data DIR   data folder: DIR/tracesim.txt is loaded at start when present, and\n"
                 "               every request received is copied to DIR/solicitudes/NNNN-operation.xml\n"
                 "  --seed FILE  also load this seed file\n"
                 "  --host ADDR  loopback address to bind (127.0.0.1 by default)\n"
                 "\n"
                 "The endpoint URL (settings: [Modo] UrlProduccion) is printed at start. Stop with Ctrl+C.\n"
                 "\n"
                 "Seed file format. "
              << tracesim::Simulator::SeedFormat();
}

bool IsLoopback(const std::string& host)
{
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    tracesim::Options options;
    std::string seed;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the following argument by advancing i, so the loop skips it; an option given
        // last with no value exits with status 2.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "tracesim: falta el valor de " << arg << "\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        } else if (arg == "--port") {
            // atoi yields 0 for non-numeric text, so "--port abc" behaves like the default and
            // picks a free port.
            options.port = std::atoi(value().c_str());
        } else if (arg == "--data") {
            options.dataDir = value();
        } else if (arg == "--seed") {
            seed = value();
        } else if (arg == "--host") {
            options.host = value();
        } else {
            std::cerr << "tracesim: opción desconocida " << arg << " (vea --help)\n";
            return 2;
        }
    }
    // Checked after all options are parsed, so the last --host given is the one tested.
    if (!IsLoopback(options.host)) {
        std::cerr << "tracesim: solo escucha en direcciones locales (127.x.x.x, ::1)\n";
        return 2;
    }

    // Block the stop signals in every thread; the main thread waits for them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads created afterwards inherit this mask, which is why it comes before the simulator is
    // built and started; otherwise a worker could receive Ctrl+C and end the process without Stop.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    tracesim::Simulator simulator(options);
    std::string error;
    // The seed is loaded before Start so its data is in place before the first request arrives.
    if (!seed.empty() && !simulator.LoadSeedFile(seed, &error)) {
        std::cerr << "tracesim: " << error << "\n";
        return 1;
    }
    if (!simulator.Start(&error)) {
        std::cerr << "tracesim: " << error << "\n";
        return 1;
    }
    // Flushed so a script reading piped output sees the URL at once.
    std::cout << "tracesim escuchando en " << simulator.Url() << "\n" << std::flush;

    int received = 0;
    // Blocks until SIGINT or SIGTERM arrives; which signal it was is not used.
    sigwait(&signals, &received);
    simulator.Stop();
    std::cout << "tracesim detenido (" << simulator.Requests().size() << " solicitudes)\n";
    return 0;
}
