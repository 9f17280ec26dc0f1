// The simulator's pending deliveries per destination GLN: what the reception look-up is answered from.
#include <gtest/gtest.h>

#include "simulator/SimulatorPending.h"

using tracesim::detail::PendingIndex;

TEST(Pendientes, ByDestinationGtinAndSerial)
{
    PendingIndex index;
    index.Add("7790000000017", "07798765000019", "ENA0001", 4);
    index.Add("7790000000017", "07798765000019", "ENA0001", 1); // the same package twice, in list order
    index.Add("7790000000024", "07798765000019", "ENA0001", 2); // another pharmacy
    index.Add(" 7790000000017", "07798765000019 ", " ENA0002 ", 3);

    EXPECT_EQ(index.Find("7790000000017", "07798765000019", "ENA0001"), (std::vector<size_t>{1, 4}));
    EXPECT_EQ(index.Find("7790000000024", "07798765000019", "ENA0001"), (std::vector<size_t>{2}));
    EXPECT_EQ(index.Find("7790000000017", "07798765000019", "ENA0002"), (std::vector<size_t>{3}));
    EXPECT_TRUE(index.Find("7790000000017", "07798765000019", "ENA0003").empty());

    // Answered: gone from the look-up.
    index.Remove("7790000000017", "07798765000019", "ENA0001", 1);
    EXPECT_EQ(index.Find("7790000000017", "07798765000019", "ENA0001"), (std::vector<size_t>{4}));
    index.Remove("7790000000017", "07798765000019", "ENA0001", 4);
    EXPECT_TRUE(index.Find("7790000000017", "07798765000019", "ENA0001").empty());
    index.Remove("7790000000017", "07798765000019", "ENA0001", 4); // twice: nothing happens
    EXPECT_EQ(index.Find("7790000000024", "07798765000019", "ENA0001"), (std::vector<size_t>{2}));
}
