#pragma once
// A simulator on a free loopback port with one pharmacy account, and the objects and
// account a program would use against it.
#include "service/Conectar.h"
#include "service/Exchange.h"
#include "simulator/Simulator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

inline constexpr const char* kGlnFarmacia = "7790000000017";
inline constexpr const char* kGlnDrogueria = "7790000000024";
inline constexpr const char* kGtin = "07795312002103";

// A folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& file);

class ServiceFixture : public testing::Test {
protected:
    explicit ServiceFixture(tracesim::Options options = {});
    void SetUp() override;

    // One exchange with this fixture's objects, account and copy rule.
    service::Reply Send(const std::string& operation, const std::string& cXml);

    tracesim::Simulator sim;
    service::ServiceAccount account;
    service::ServiceObjects objects;
    std::vector<std::pair<std::string, std::string>> alerts; // (text, title)
    TempFolder folder;
    service::CopyRule copies;
};

} // namespace testsupport
