// The event-stream parser fed in pieces of random sizes gives the same outcome as the
// same bytes fed at once: a line end, a CR/LF pair or a UTF-8 sequence split between
// pieces changes nothing.
#include "custom_code/actions/prompt_engine/event_stream_parser.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace PromptEngine;

namespace {

bool sameResult(const StreamResult &a, const StreamResult &b)
{
    return a.text == b.text && a.provider == b.provider && a.transcript == b.transcript
           && a.audioBytes == b.audioBytes && a.error == b.error && a.usage == b.usage;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    FuzzedDataProvider input(data, size);
    // The first bytes choose the piece sizes; the rest is the stream.
    std::vector<size_t> pieceSizes;
    for (int k = 0; k < 8; ++k)
        pieceSizes.push_back(input.ConsumeIntegralInRange<size_t>(1, 64));
    const std::string stream = input.ConsumeRemainingBytesAsString();

    EventStreamParser whole;
    const int wholeLines = whole.feed(QByteArrayView(stream.data(), qsizetype(stream.size())));
    const int wholeLast = whole.finish();

    EventStreamParser pieces;
    int pieceLines = 0;
    size_t at = 0;
    for (size_t k = 0; at < stream.size(); ++k) {
        const size_t length = std::min(pieceSizes[k % pieceSizes.size()], stream.size() - at);
        pieceLines += pieces.feed(QByteArrayView(stream.data() + at, qsizetype(length)));
        at += length;
    }
    const int pieceLast = pieces.finish();

    FUZZ_CHECK(sameResult(whole.result(), pieces.result()), "pieces give the whole feed's result");
    FUZZ_CHECK(whole.stopped() == pieces.stopped() && whole.malformed() == pieces.malformed(), "same end");
    if (!whole.stopped())
        FUZZ_CHECK(wholeLines + wholeLast == pieceLines + pieceLast, "same number of lines");
    return 0;
}
