// Stored JSON values: text parsed back (the quiet path and the logging one), every field codec reading
// whatever came out, and the value written out again.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "platform/data/codec.h"
#include "platform/data/json.h"
#include "platform/ui/graphic.h"

namespace {
struct Record {
    std::string id;
    int games = 0;
    std::map<std::string, double> values;
};
// The WITH_DEFAULT form lets a missing field keep the value of a default Record, so {"id": "a"}
// still converts, with games at 0.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Record, id, games, values)

template <class T>
void ReadAs(const platform::Json& j) {
    T value{};
    platform::ReadContext ctx("fuzz.json");
    platform::Codec<T>::Read(j, value, ctx);
}

// Each type is tried on the same value whatever its kind, so mismatches such as a string read as a
// quaternion are exercised too.
void ReadAll(const platform::Json& j) {
    ReadAs<int>(j);
    ReadAs<float>(j);
    ReadAs<bool>(j);
    ReadAs<std::string>(j);
    ReadAs<glm::vec3>(j);
    ReadAs<glm::quat>(j);
    ReadAs<platform::Color>(j);
    ReadAs<platform::Image::FillMethod>(j);
    ReadAs<std::vector<int>>(j);
    ReadAs<std::vector<float>>(j);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::Text(data, size);
    std::optional<platform::Json> j = platform::ParseJson(text, "fuzz.json");
    if (!j) return 0;
    ReadAll(*j);
    // This goes one level down only: for {"a": [1, 2]} the object and the array are read, but not
    // the numbers 1 and 2.
    if (j->is_object() || j->is_array())
        for (const auto& item : *j) ReadAll(item);
    // These two start again from the raw text, not from the value parsed above.
    platform::ToJsonText(platform::FromJsonText<Record>(text, Record{}, "record"));
    platform::JsonTextTo<std::map<std::string, int>>(text);
    platform::DumpJson(*j, 2);
    return 0;
}
