/*
 * Provides a temporary folder and a gtest fixture around the trace simulator. SetUp loads the
 * simulator with a WSSE account, one pharmacy account, one agent and one product, then starts it.
 * It then fills the service account with the simulator's URL and the same credentials, creates the
 * service objects through Conectar while collecting alerts, and points the copy rule at the
 * temporary folder. Send runs one exchange with these and depends on SetUp having run first.
 */
#include "support/ServiceFixture.h"

#include <fstream>
#include <random>
#include <sstream>

namespace testsupport {

TempFolder::TempFolder()
{
    std::random_device random;
    // Two random numbers in the name keep concurrent test runs apart.
    path_ = std::filesystem::temp_directory_path() / ("qv_service_" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ServiceFixture::ServiceFixture(tracesim::Options options) : sim(std::move(options)) {}

void ServiceFixture::SetUp()
{
    sim.SetWsseAccount("wsuser", "wspass");
    sim.AddAccount({"farmacia", "clave", kGlnFarmacia, "FARMACIA CENTRAL"});
    sim.AddAgent({kGlnDrogueria, "DROGUERIA SUR & CIA"});
    sim.AddProduct({kGtin, "IBUPROFENO 400", "20 COMPRIMIDOS", "COMPRIMIDO"});
    std::string error;
    // A simulator that fails to start ends the test here, reporting the simulator's error text.
    ASSERT_TRUE(sim.Start(&error)) << error;

    account.cUrl = sim.Url();
    account.cNamespace = "http://example.test/ns";
    account.cUsuario = "farmacia";
    account.cPassword = "clave";
    account.cWsseUsuario = "wsuser";
    account.cWssePassword = "wspass";
    account.limits.connect = std::chrono::milliseconds(5000);
    account.limits.idle = std::chrono::milliseconds(5000);

    // The alert callback stores each (text, title) pair so tests can inspect what Conectar
    // reported.
    ASSERT_TRUE(service::Conectar(objects, [this](const std::string& text, const std::string& title) {
        alerts.emplace_back(text, title);
    }));
    copies.folder = folder.Path();
}

service::Reply ServiceFixture::Send(const std::string& operation, const std::string& cXml)
{
    return service::Exchange(objects, account, operation, cXml, copies);
}

} // namespace testsupport
