// Message preparation and the tb_queue statement on texts of the sizes the
// platform sends.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/sms_text.h"
#include "os/text.h"
#include "send/gateway_insert.h"

namespace {

using veldar::TSMSInfo;

// Chinese text with a full-width comma every 15 characters.
std::string ChineseText(std::size_t length) {
    // Commas land at indexes 14, 29 and so on, each taking the place of the word character due
    // there. The other positions cycle through the ten characters by index, so index 15 yields
    // words[5].
    std::u16string s;
    const std::u16string words = u"\u60A8\u597D\u6B22\u8FCE\u4F7F\u7528\u77ED\u4FE1\u670D\u52A1";
    for (std::size_t i = 0; i < length; ++i) s += (i % 15 == 14) ? u'\uFF0C' : words[i % words.size()];
    return veldar::os::Utf16ToCp936(s);
}

// The record holds raw pointers into the sibling members pattern, advert, item and adverts. A copy
// would still point into the original, so use an instance where it was built and keep it alive as
// long as the record is used.
struct Rules {
    std::u16string pattern = u"(m/n)";
    std::u16string advert = u"\u56DE\u590DTD\u9000\u8BA2";
    // Zero-initialising leaves ValidUntil null, which the host records define as the empty text,
    // meaning an advert with no end date.
    TAdvertItem item{};
    TAdvertCollection adverts{};
    TSmsRules record{};
    Rules() {
        record.MaxLength = 70;
        record.NumberParts = 1;
        record.PartPattern = pattern.c_str();
        record.MobilePrefixes =
            "134,135,136,137,138,139,147,150,151,152,157,158,159,178,182,183,184,187,188,198";
        record.UnicomPrefixes = "130,131,132,145,155,156,166,175,176,185,186";
        record.TelecomPrefixes = "133,149,153,173,177,180,181,189,199,1700,1701,1702";
        item.Text = advert.c_str();
        adverts.Items = &item;
        adverts.Count = 1;
        record.Adverts = &adverts;
    }
};

void BM_SplitMessage(benchmark::State& state) {
    Rules rules;
    const std::string text = ChineseText(static_cast<std::size_t>(state.range(0)));
    std::vector<std::string> parts;
    for (auto _ : state) {
        TSMSInfo info{true, ""};
        veldar::SplitMessage(&rules.record, parts, text, info);
        benchmark::DoNotOptimize(parts.data());
    }
    state.counters["parts"] = static_cast<double>(parts.size());
    // Throughput is counted in characters rather than messages, so the runs with 70, 500 and 2000
    // characters can be compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SplitMessage)->Arg(70)->Arg(500)->Arg(2000);

void BM_CarrierOf(benchmark::State& state) {
    Rules rules;
    // The numbers cover different prefix cases: 135, 186 and 199 stand in three different lists,
    // 1700 is a four-digit entry, and 123 is in none of them.
    const char* numbers[] = {"13512345678", "18612345678", "17001234567", "19912345678", "12345678901"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(veldar::CarrierOf(&rules.record, numbers[i++ % 5]));
    }
}
BENCHMARK(BM_CarrierOf);

void BM_BuildInsert(benchmark::State& state) {
    const std::string text = ChineseText(70);
    for (auto _ : state) {
        veldar::GatewayInsert ins =
            veldar::BuildInsert(veldar::GatewayKind::Oracle, true, "13512345678", text, "SP01", "1234567890",
                                "2012-06-28 00:00:00", "2012-07-28 23:59:59", "X1");
        benchmark::DoNotOptimize(ins.sql.data());
    }
}
BENCHMARK(BM_BuildInsert);

}  // namespace
