// The number readers of survey files on any bytes: the field reader of the
// point and grid files, and the foundation's text-to-number conversions.
#include <cmath>
#include <string>

#include "FuzzHost.h"
#include "foundation/TQ_String.h"
#include "import/text/TextPointImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("SurveyNumber", data, size, [](const uint8_t* bytes, size_t length) {
        const std::string text(reinterpret_cast<const char*>(bytes), length);
        double value = 0.0;
        const SurveyNumber result = ParseSurveyNumber(text.data(), text.data() + length, value);
        if (result == SurveyNumber::Number && !std::isfinite(value)) __builtin_trap();
        if (result != SurveyNumber::Number && value != 0.0) __builtin_trap();
        if ((result == SurveyNumber::Empty) != (length == 0)) __builtin_trap();
        // The foundation's readers stop at the first NUL, as on a C text.
        (void)TextToDouble(text.c_str());
        (void)TextToInt(text.c_str());
    });
}
