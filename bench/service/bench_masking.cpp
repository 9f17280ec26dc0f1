// The reply copy's masking of echoed password elements on a 64 MiB list reply, against copying the
// reply (what every reply copy costs anyway). Two replies: one that echoes nothing (the common
// case: a quick look finds no such tag) and one that echoes the password argument at its very end
// (the whole reply is scanned tag by tag). Medians of interleaved rounds (goals: 1.5 and 4.0).
#include "service/Copies.h"
#include "BenchResult.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t kReplyBytes = size_t(64) << 20;
constexpr int kRounds = 7;
using Clock = std::chrono::steady_clock;

// A history answer of about kReplyBytes: <list> elements with the fields the service sends.
std::string ListReply(bool echo)
{
    std::string text = "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>"
                       "<ns2:getTransaccionesWSResponse xmlns:ns2=\"urn:bench\"><return>";
    for (long i = 0; text.size() < kReplyBytes; ++i) {
        text += "<list><_f_transaccion>16/09/2026</_f_transaccion><_gtin>07795312002103</_gtin>"
                "<_numero_serial>SN";
        text += std::to_string(1000000 + i);
        text += "</_numero_serial><_id_transaccion_global>";
        text += std::to_string(20260000 + i);
        text += "</_id_transaccion_global><_d_evento>DISPENSACION DEL PRODUCTO AL PACIENTE</_d_evento>"
                "<!-- a comment --></list>";
    }
    if (echo)
        text += "<arg1>2026</arg1>";
    text += "</return></ns2:getTransaccionesWSResponse></S:Body></S:Envelope>";
    return text;
}

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

} // namespace

int main()
{
    for (bool echo : {false, true}) {
        const std::string reply = ListReply(echo);
        std::vector<double> ratios;
        for (int round = 0; round < kRounds; ++round) {
            double copying = 0;
            double masking = 0;
            for (int side = 0; side < 2; ++side) {
                const bool maskFirst = (round + side) % 2 == 0;
                const auto start = Clock::now();
                std::string out;
                if (maskFirst)
                    service::AppendMasked(out, reply, service::PasswordContents(reply, "getTransaccionesWS"));
                else
                    out.append(reply);
                (maskFirst ? masking : copying) = Seconds(start);
            }
            ratios.push_back(masking / copying);
        }
        const double ratio = bench::Median(ratios);
        std::printf("%s reply of %zu bytes: masking / copying %.3f (median of %d rounds)\n",
                    echo ? "echoing" : "plain", reply.size(), ratio, kRounds);
        bench::PrintResult(echo ? "reply_copy_masking_scan" : "reply_copy_masking_plain", ratio, echo ? 4.0 : 1.5);
    }
    return 0;
}
