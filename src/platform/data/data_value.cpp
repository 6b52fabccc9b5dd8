// The scene-data value view and writer, over the JSON library.
#include "platform/scene/data_value.hpp"

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/kits/quote.hpp"

namespace qf {

using json = nlohmann::json;

namespace {
const json& J(const void* n) { return *static_cast<const json*>(n); }

[[noreturn]] void wrongKind(const char* expected, const json& got) {
    throw DataError(std::string("expected ") + expected + ", got " + DataValue(&got).kindName());
}
}  // namespace

bool DataValue::isNull() const { return J(node_).is_null(); }
bool DataValue::isBool() const { return J(node_).is_boolean(); }
bool DataValue::isNumber() const { return J(node_).is_number(); }
bool DataValue::isInteger() const {
    const json& j = J(node_);
    if (j.is_number_integer()) return true;
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // Range first: converting a double outside int64 is undefined.
        return d >= -9.2e18 && d <= 9.2e18 && d == static_cast<double>(static_cast<int64_t>(d));
    }
    return false;
}
bool DataValue::isString() const { return J(node_).is_string(); }
bool DataValue::isArray() const { return J(node_).is_array(); }
bool DataValue::isObject() const { return J(node_).is_object(); }

std::string DataValue::kindName() const {
    const json& j = J(node_);
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a boolean";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string (" + quoteText(j.get_ref<const std::string&>()) + ")";
    if (j.is_array()) return "a list";
    return "an object";
}

bool DataValue::asBool() const {
    if (!isBool()) wrongKind("true or false", J(node_));
    return J(node_).get<bool>();
}
double DataValue::asNumber() const {
    if (!isNumber()) wrongKind("a number", J(node_));
    return J(node_).get<double>();
}
int64_t DataValue::asInteger() const {
    if (!isInteger()) wrongKind("a whole number", J(node_));
    const json& j = J(node_);
    return j.is_number_integer() ? j.get<int64_t>() : static_cast<int64_t>(j.get<double>());
}
std::string DataValue::asString() const {
    if (!isString()) wrongKind("a string", J(node_));
    return J(node_).get<std::string>();
}

std::size_t DataValue::size() const {
    const json& j = J(node_);
    return j.is_array() || j.is_object() ? j.size() : 0;
}
DataValue DataValue::operator[](std::size_t i) const {
    const json& j = J(node_);
    if (!j.is_array()) wrongKind("a list", j);
    if (i >= j.size()) throw DataError("the list has no item " + std::to_string(i));
    return DataValue(&j[i]);
}

std::optional<DataValue> DataValue::member(std::string_view key) const {
    const json& j = J(node_);
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    return DataValue(&*it);
}

void DataValue::forEachMember(const std::function<void(std::string_view, DataValue)>& fn) const {
    const json& j = J(node_);
    if (!j.is_object()) return;
    for (auto it = j.begin(); it != j.end(); ++it) fn(it.key(), DataValue(&it.value()));
}

// The writer keeps a stack of the containers it is filling.
struct DataWriter::Impl {
    using ojson = nlohmann::ordered_json;
    ojson root;
    std::vector<ojson*> stack;
    std::string pendingKey;
    bool hasKey = false;
    bool started = false;

    ojson& place(ojson v) {
        if (!started) {
            started = true;
            root = std::move(v);
            return root;
        }
        ojson& top = *stack.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
            return top.back();
        }
        // Each key of an object is written once (field names, store keys): appended as it
        // is, without the search for an earlier one that would make big objects quadratic.
        auto& members = static_cast<ojson::object_t::Container&>(top.get_ref<ojson::object_t&>());
        members.emplace_back(std::move(pendingKey), std::move(v));
        hasKey = false;
        return members.back().second;
    }
};

DataWriter::DataWriter() : impl_(std::make_unique<Impl>()) {}
DataWriter::~DataWriter() = default;

void DataWriter::null() { impl_->place(nullptr); }
void DataWriter::value(bool v) { impl_->place(v); }
void DataWriter::value(double v) { impl_->place(v); }
void DataWriter::value(int64_t v) { impl_->place(v); }
void DataWriter::value(std::string_view v) { impl_->place(std::string(v)); }
void DataWriter::beginArray() { impl_->stack.push_back(&impl_->place(Impl::ojson::array())); }
void DataWriter::endArray() { impl_->stack.pop_back(); }
void DataWriter::beginObject() { impl_->stack.push_back(&impl_->place(Impl::ojson::object())); }
void DataWriter::key(std::string_view k) {
    impl_->pendingKey = std::string(k);
    impl_->hasKey = true;
}
void DataWriter::endObject() { impl_->stack.pop_back(); }

// Text from outside (store keys, names) may not be UTF-8; it is replaced, not refused.
std::string DataWriter::text(int indent) const {
    return impl_->root.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}
void* DataWriter::root() { return &impl_->root; }

}  // namespace qf
