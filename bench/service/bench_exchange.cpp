// 1,000 requests through the service exchange against the simulator, against a bare libcurl
// loop posting the same bodies over one kept-alive connection. The rounds alternate which side goes
// first; the ratio is taken within each round (a load that comes and goes touches both sides of it
// alike) and the median of the rounds' ratios is the result (goal < 1.15).
#include "platform/XmlDocument.h"
#include "service/Conectar.h"
#include "service/Exchange.h"
#include "service/RequestText.h"
#include "simulator/Simulator.h"
#include "BenchResult.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each run posts this many requests; the per-request figures printed below divide a run's seconds
// by it, so 0.250 s reads as 250.0 us/request.
constexpr int kRequests = 1000;
// An odd count gives the medians a single middle round; alternating the first side over 15 rounds
// puts the bare loop first 8 times and the exchange first 7 times.
constexpr int kRounds = 15;
using Clock = std::chrono::steady_clock;

// Builds the i-th stock query as the exchange receives it; only the GTIN argument changes between
// requests.
std::string StockRequest(const service::ServiceAccount& account, int i)
{
    service::RequestSpec spec;
    spec.operation = "getConsultaStock";
    spec.blanks = service::kBlanksStock;
    spec.finalCrLf = false;
    char gtin[16];
    // Zero-pads i to 14 digits, so i = 42 gives "00000000000042"; with i below kRequests the text
    // plus its terminator always fits in the 16 bytes.
    std::snprintf(gtin, sizeof gtin, "%014d", i);
    spec.argumentLines = {
        service::ArgLine("arg0", account.cUsuario, "<!-- Usuario-->"),
        service::ArgLine("arg1", account.cPassword, "<!-- Contraseña-->"),
        service::ArgLine("arg2", gtin, "<!-- Gtin del medicamento -->"),
        service::ArgLine("arg3", "7790000000017", "<!-- Gln -->"),
        service::ArgLine("arg4", "", "<!-- Nombre comercial del medicamento -->"),
        service::ArgLine("arg9", "1", "<!-- Pagina -->"),
        service::ArgLine("arg10", "100", "<!-- Offset -->"),
    };
    return service::BuildRequest(account, spec);
}

// Keeps only the length of each reply chunk, as spaces, so the bare loop stores something per
// reply without copying its content; returning the full byte count tells libcurl every byte was
// taken, since a smaller value aborts the transfer.
size_t Discard(char*, size_t size, size_t count, void* sink)
{
    static_cast<std::string*>(sink)->append(size * count, ' ');
    return size * count;
}

// Reuses one easy handle and one header list for every post, so libcurl can keep the connection
// open between requests; only the post loop is timed, not the setup or cleanup.
double BareCurl(const service::ServiceAccount& account, const std::vector<std::string>& bodies)
{
    CURL* curl = curl_easy_init();
    std::string sink;
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: text/xml;charset=UTF-8");
    headers = curl_slist_append(headers, ("SOAPAction: " + account.cUrl + "/getConsultaStock").c_str());
    headers = curl_slist_append(headers, "Connection: Keep-Alive");
    // An empty "Expect:" header stops libcurl from adding "Expect: 100-continue" to larger POST
    // bodies, which would add a wait before the body is sent.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, account.cUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const auto start = Clock::now();
    int failures = 0;
    for (const std::string& body : bodies) {
        sink.clear();
        // libcurl does not copy POSTFIELDS, so the body must stay alive through curl_easy_perform;
        // the caller's vector keeps it. Passing the size also spares libcurl a strlen.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        // Failures are counted and reported, but the elapsed time is still returned and used.
        failures += curl_easy_perform(curl) != CURLE_OK;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (failures)
        std::fprintf(stderr, "bare libcurl: %d failed posts\n", failures);
    return seconds;
}

// Connects once, then times only the exchange loop; any reply whose outcome is not Answer is
// counted and printed. Returns -1 if the connection cannot be set up.
double ThroughExchange(const service::ServiceAccount& account, const std::vector<std::string>& texts,
                       const service::CopyRule& copies)
{
    service::ServiceObjects objects;
    if (!service::Conectar(objects, [](const std::string& text, const std::string&) {
            std::fprintf(stderr, "%s\n", text.c_str());
        }))
        return -1;
    int unexpected = 0;
    const auto start = Clock::now();
    for (const std::string& cXml : texts)
        unexpected += service::Exchange(objects, account, "getConsultaStock", cXml, copies).outcome
            != service::Outcome::Answer;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (unexpected)
        std::fprintf(stderr, "exchange: %d replies were not answers\n", unexpected);
    return seconds;
}

} // namespace

int main()
{
    // Must run before any easy handle is created; it is undone at the end of main.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    tracesim::Simulator sim;
    sim.SetWsseAccount("wsuser", "wspass");
    sim.AddAccount({"farmacia", "clave", "7790000000017", "FARMACIA"});
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    service::ServiceAccount account{sim.Url(), "urn:bench", "farmacia", "clave", "wsuser", "wspass", {}};

    // texts feed the exchange; bodies are the same requests parsed and re-serialized by
    // XmlDocument, and that serialized form is what the bare loop posts.
    std::vector<std::string> texts;
    std::vector<std::string> bodies;
    platform::XmlDocument doc;
    for (int i = 0; i < kRequests; ++i) {
        texts.push_back(StockRequest(account, i));
        doc.LoadXml(texts.back());
        bodies.push_back(doc.Xml());
    }
    // Copies written by the batch and per-reply rules land here; the folder is removed before
    // exit.
    const auto folder = std::filesystem::temp_directory_path() / "qv_bench_service";
    std::filesystem::create_directories(folder);
    // A batch's copy rule (the sales batch: request copy at each request, replies gathered in memory),
    // and the rule of callers that also write a reply copy at each reply.
    std::string gathered;
    service::CopyRule batch;
    batch.folder = folder;
    batch.requestCopy = "SendVentas_Req.xml";
    batch.gathered = &gathered;
    service::CopyRule perReply;
    perReply.folder = folder;
    perReply.requestCopy = "GetStock_Req.xml";
    perReply.replyCopy = "GetStock_Res.xml";
    // No copy at all: what the exchange costs beyond the copies the callers ask for.
    const service::CopyRule noCopies;

    // Warm up both paths once.
    BareCurl(account, std::vector<std::string>(bodies.begin(), bodies.begin() + 50));
    // A 50-request pass on each side opens connections and fills caches before any timing counts.
    ThroughExchange(account, std::vector<std::string>(texts.begin(), texts.begin() + 50), batch);

    std::vector<double> bare, exchange, exchangePerReply, exchangeNoCopies, bareCpu, exchangeCpu, noCopiesCpu;
    std::vector<double> ratios, perReplyRatios, noCopyRatios;
    using bench::Median;
    using bench::ThreadCpu;
    // Thread CPU is read around the run, so bareCpu holds the client's own CPU time and not the
    // time spent waiting on the simulator.
    const auto runBare = [&] {
        const double cpu = ThreadCpu();
        bare.push_back(BareCurl(account, bodies));
        bareCpu.push_back(ThreadCpu() - cpu);
    };
    // Runs the three copy rules back to back; the batch and no-copy runs also record CPU time, the
    // per-reply run only wall time.
    const auto runExchange = [&] {
        // The batch rule appends replies into gathered; clearing it keeps it from growing across
        // rounds.
        gathered.clear();
        double cpu = ThreadCpu();
        exchange.push_back(ThroughExchange(account, texts, batch));
        exchangeCpu.push_back(ThreadCpu() - cpu);
        exchangePerReply.push_back(ThroughExchange(account, texts, perReply));
        cpu = ThreadCpu();
        exchangeNoCopies.push_back(ThroughExchange(account, texts, noCopies));
        noCopiesCpu.push_back(ThreadCpu() - cpu);
    };
    for (int round = 0; round < kRounds; ++round) {
        // Odd rounds put the exchange first, even rounds the bare loop, so whichever side benefits
        // from going first does so in about half of the rounds.
        if (round % 2) {
            runExchange();
            runBare();
        } else {
            runBare();
            runExchange();
        }
        // Each ratio divides by the bare time of the same round; for example 1.10 s against 1.00 s
        // gives 1.10.
        ratios.push_back(exchange.back() / bare.back());
        perReplyRatios.push_back(exchangePerReply.back() / bare.back());
        noCopyRatios.push_back(exchangeNoCopies.back() / bare.back());
    }
    const double b = Median(bare), e = Median(exchange), r = Median(exchangePerReply);
    const double ratio = Median(ratios);
    std::printf("requests per run               %d (medians of %d interleaved rounds)\n", kRequests, kRounds);
    std::printf("bare libcurl                   %.3f s (%.1f us/request)\n", b, b * 1e6 / kRequests);
    std::printf("exchange, batch copies         %.3f s (%.1f us/request)\n", e, e * 1e6 / kRequests);
    std::printf("exchange, per-reply copies     %.3f s (%.1f us/request)\n", r, r * 1e6 / kRequests);
    std::printf("client cpu: bare %.1f us/request, exchange %.1f us/request (%.1f with no copies)\n",
                Median(bareCpu) * 1e6 / kRequests, Median(exchangeCpu) * 1e6 / kRequests,
                Median(noCopiesCpu) * 1e6 / kRequests);
    std::printf("ratio exchange/bare            %.3f (median of the rounds' ratios; goal < 1.15)\n", ratio);
    std::printf("ratio with per-reply copies    %.3f\n", Median(perReplyRatios));
    std::printf("ratio with no copies           %.3f\n", Median(noCopyRatios));
    bench::PrintResult("service_exchange_vs_libcurl", ratio, 1.15);
    // The error_code overload of remove_all reports a failure through that value instead of
    // throwing.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    sim.Stop();
    curl_global_cleanup();
    return 0;
}
