// The simulator's seed lines of the query data, and the demo's seed that uses them.
#include "simulator/Simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace {

// Gives the date n days before the system clock's current day, formatted as dd/mm/yyyy. A relative
// date such as "-2" in a seed line is expected to expand to this value. floor<days> takes the day
// in UTC.
std::string DiasAtras(int n)
{
    using namespace std::chrono;
    const year_month_day d{floor<days>(system_clock::now()) - days(n)};
    // Sixteen bytes hold the ten characters of the date plus the terminator.
    char out[16];
    std::snprintf(out, sizeof out, "%02u/%02u/%04d", unsigned(d.day()), unsigned(d.month()), int(d.year()));
    return out;
}

TEST(Semilla, DemoSeedHoldsPagesOfPendingAndEveryState)
{
    tracesim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.LoadSeedFile(QV_SOURCE_DIR "/demo/tracesim.txt", &error)) << error;
    int pendientes = 0;
    std::map<int, int> estados;
    for (const tracesim::Transaction& t : sim.Transactions()) {
        // This counts the transactions still pending towards the pharmacy GLN. Non-pending ones
        // are tallied by state, and each of states 1 to 5 must then appear at least once.
        pendientes += t.pendiente && t.glnDestino == "7790000000017";
        if (!t.pendiente)
            ++estados[int(t.estado)];
    }
    EXPECT_GT(pendientes, 100);
    for (int estado = 1; estado <= 5; ++estado)
        EXPECT_GT(estados[estado], 0) << estado;
    EXPECT_GE(sim.Stock("7790000000017").size(), 8u);
}

TEST(Semilla, PendingLinesNumberTheirSerialsAndTakeRelativeDates)
{
    tracesim::Simulator sim;
    std::string error;
    // The pending line with count 3, prefix P and date -2 expands to P0001 to P0003. The historico
    // line adds one state-4 transaction, making four.
    ASSERT_TRUE(sim.LoadSeed("pendientes|7791000000014|7790000000017|07795312002103|3|P|-2|F1|R1\n"
                             "historico|4|2|7791000000014|7790000000017|07795312002103|S9|01/02/2026|||",
                             &error))
        << error;
    const auto t = sim.Transactions();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].numeroSerial, "P0001");
    EXPECT_EQ(t[2].numeroSerial, "P0003");
    EXPECT_EQ(t[2].fTransaccion, DiasAtras(2));
    EXPECT_TRUE(t[2].pendiente);
    EXPECT_EQ(t[3].estado, tracesim::Estado::Alertada);
    EXPECT_EQ(t[3].fTransaccion, "01/02/2026");
    EXPECT_FALSE(t[3].pendiente);
}

TEST(Semilla, BadLinesSayWhatTheyLack)
{
    for (const char* linea : {"pendientes|7791000000014|7790000000017|07795312002103|muchos|P|||",
                              "historico|6|2|7791000000014|7790000000017|07795312002103|S9|01/02/2026|||",
                              "historico|1|2|7791000000014|7790000000017|07795312002103|S9|ayer|||",
                              "pagina_historico|0"}) {
        tracesim::Simulator sim;
        std::string error;
        EXPECT_FALSE(sim.LoadSeed(linea, &error)) << linea;
        EXPECT_NE(error.find("línea 1"), std::string::npos) << error;
    }
}

} // namespace
