// The scene-data value view and writer, over the JSON library.
#include "platform/scene/data_value.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/kits/quote.hpp"
#include "platform/math/float_text.hpp"

namespace qf {

using json = nlohmann::json;

namespace {
// Views carry their node as an untyped pointer, which must point to a json and not to the
// ordered_json the writer builds: the two are different types. The view owns nothing, so the
// document has to outlive it.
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
    // The cast from double needs no check of its own, because isInteger() has already held the
    // value to the int64 range.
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

// A missing key and a node that is not an object give the same empty answer. A key whose value is
// null is still found, and comes back as a view of that null.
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
    // The library's plain json keeps its members sorted by key, so fn sees them in that order and
    // not in the order of the file.
    for (auto it = j.begin(); it != j.end(); ++it) fn(it.key(), DataValue(&it.value()));
}

// The writer keeps a stack of the containers it is filling.
struct DataWriter::Impl {
    using ojson = nlohmann::ordered_json;
    ojson root;
    // Pointers into root, the innermost open container last. They stay valid because only that
    // innermost one grows: appending to an outer container while an inner one is open could move
    // the inner one in memory.
    std::vector<ojson*> stack;
    std::string pendingKey;
    bool hasKey = false;
    bool started = false;
    std::string scratch;

    // Puts a value at its final place and returns it there, so that beginArray() and beginObject()
    // can push its address. The first value becomes the root; each later one needs an open
    // container on the stack.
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
        // The key must have been set by key() just before, as it is moved out here. Writing the
        // same key twice would leave two members, since nothing looks for the first.
        members.emplace_back(std::move(pendingKey), std::move(v));
        hasKey = false;
        return members.back().second;
    }
};

// Text the way the JSON library writes it compactly, so the inspector shows what a dump shows.
struct DataWriter::Text {
    static void number(std::string& out, double v) {
        if (!std::isfinite(v)) return out.append("null"), void();
        // Zero is handled apart because the digit scan below would find no significant digit in it
        // and leave the digit list empty.
        if (v == 0) return out.append(std::signbit(v) ? "-0.0" : "0.0"), void();
        // The shortest digits that read back, as 0.DIGITS times ten to the n.
        char buffer[40];
        const char* const end = floatToChars(buffer, buffer + sizeof buffer, v).ptr;
        const char* c = buffer;
        if (*c == '-') out += *c++;
        char digits[40];
        // Positions count digits only, not the point. For 0.0012 the point comes after 1 digit and
        // the first significant digit is at 3, so the digits are 12 and n is 1 - 3 = -2, meaning
        // 0.12 times ten to the -2.
        int count = 0, seen = 0, beforePoint = -1, firstSignificant = -1;
        for (; c < end && *c != 'e'; ++c) {
            if (*c == '.') {
                beforePoint = seen;
                continue;
            }
            if (firstSignificant < 0 && *c != '0') firstSignificant = seen;
            if (firstSignificant >= 0) digits[count++] = *c;
            ++seen;
        }
        if (beforePoint < 0) beforePoint = seen;
        int e = 0;
        // std::from_chars accepts a minus but no plus, so for e+20 the sign is skipped and for
        // e-05 it is kept.
        if (c < end) std::from_chars(c[1] == '+' ? c + 2 : c + 1, end, e);
        const int n = beforePoint - firstSignificant + e;
        while (count > 1 && digits[count - 1] == '0') --count;
        const std::string_view d(digits, static_cast<std::size_t>(count));
        // Whole numbers are filled up with zeros and keep a .0 that marks them as floating point:
        // digits 12 with n = 4 give 1200.0.
        if (count <= n && n <= 15) {
            out.append(d).append(static_cast<std::size_t>(n - count), '0').append(".0");
        } else if (0 < n && n <= 15) {
            // The point falls among the digits: 125 with n = 2 gives 12.5.
            out.append(d.substr(0, static_cast<std::size_t>(n)))
                .append(1, '.')
                .append(d.substr(static_cast<std::size_t>(n)));
        } else if (-4 < n && n <= 0) {
            // Small values get their zeros back: 12 with n = -2 gives 0.0012. From n = -4
            // downwards the exponent form takes over.
            out.append("0.").append(static_cast<std::size_t>(-n), '0').append(d);
        } else {
            // One digit stands before the point, so the exponent is n - 1, padded to at least two
            // digits: 12 with n = -4 gives 1.2e-05.
            out += d[0];
            if (count > 1) out.append(1, '.').append(d.substr(1));
            const int x = n - 1;
            out += x < 0 ? "e-" : "e+";
            if (std::abs(x) < 10) out += '0';
            char exp[8];
            out.append(exp, std::to_chars(exp, exp + sizeof exp, std::abs(x)).ptr);
        }
    }

    // Escaped as the library does; a byte that is not UTF-8 becomes U+FFFD, as text() replaces it.
    static void string(std::string& out, std::string_view v) {
        out += '"';
        for (std::size_t i = 0; i < v.size();) {
            const auto b = static_cast<unsigned char>(v[i]);
            if (b < 0x80) {
                switch (b) {
                    case '"':
                        out += "\\\"";
                        break;
                    case '\\':
                        out += "\\\\";
                        break;
                    case '\b':
                        out += "\\b";
                        break;
                    case '\f':
                        out += "\\f";
                        break;
                    case '\n':
                        out += "\\n";
                        break;
                    case '\r':
                        out += "\\r";
                        break;
                    case '\t':
                        out += "\\t";
                        break;
                    default:
                        // The remaining control bytes have no short escape and are written as four
                        // hex digits, so byte 0x1F ends in 001f.
                        if (b < 0x20) {
                            constexpr char hex[] = "0123456789abcdef";
                            out += "\\u00";
                            out += hex[b >> 4];
                            out += hex[b & 15];
                        } else {
                            out += static_cast<char>(b);
                        }
                }
                ++i;
                continue;
            }
            // A broken sequence becomes one U+FFFD for the part of it that was good so far.
            std::size_t good = 0;
            // For the bytes E2 82 41 the third cannot continue the sequence, so good is 2: one
            // U+FFFD stands for E2 82 and the loop goes on at the letter A. As good is at least 1,
            // the loop moves forward on broken input too.
            const std::size_t length = utf8Length(v, i, good);
            if (length == 0) {
                out += "\xEF\xBF\xBD";
                i += good;
            } else {
                out.append(v.substr(i, length));
                i += length;
            }
        }
        out += '"';
    }

    // The length of the well-formed UTF-8 sequence starting at i, or 0 with the number of its
    // bytes that could still begin one (at least 1) in `good`.
    static std::size_t utf8Length(std::string_view v, std::size_t i, std::size_t& good) {
        const auto b = static_cast<unsigned char>(v[i]);
        // C0 and C1 could only start overlong forms, F5 and above would pass U+10FFFF, and 80 to
        // BF are continuation bytes, so none of them starts a sequence.
        const std::size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        good = 1;
        if (n == 0) return 0;
        for (; good < n; ++good) {
            if (i + good >= v.size()) return 0;
            const auto c = static_cast<unsigned char>(v[i + good]);
            // The second byte also rules out overlong forms, surrogates and code points past U+10FFFF.
            unsigned char low = 0x80, high = 0xBF;
            if (good == 1) {
                if (b == 0xE0) low = 0xA0;
                // ED A0 80 would be the surrogate U+D800. It fails at A0 with good at 1, and the
                // two bytes left over then become one U+FFFD each.
                if (b == 0xED) high = 0x9F;
                if (b == 0xF0) low = 0x90;
                if (b == 0xF4) high = 0x8F;
            }
            if (c < low || c > high) return 0;
        }
        return n;
    }
};

// This form builds a JSON tree in impl_ and turns it into text only in text().
DataWriter::DataWriter() : impl_(std::make_unique<Impl>()) {}
// This form appends compact text straight to out and has no impl_; each method tells the two apart
// by out_. Both strings belong to the caller and must outlive the writer.
DataWriter::DataWriter(std::string& out, std::string& scratch) : out_(&out), scratch_(&scratch) { out.clear(); }
DataWriter::~DataWriter() = default;

// Before a value in text: the comma after an earlier one; containers open as they are placed.
void DataWriter::place(char opening) {
    // The key has already written the comma for the pair, so its value must not add another.
    if (afterKey_) {
        afterKey_ = false;
    } else if (depth_ > 0) {
        // One bit for each open container, set while it is still empty. In [1,2] the bracket sets
        // bit 0, the 1 clears it without a comma, and the 2 finds it clear and writes one.
        const uint64_t bit = uint64_t{1} << (depth_ - 1);
        if (firstAtDepth_ & bit)
            firstAtDepth_ &= ~bit;
        else
            *out_ += ',';
    }
    if (!opening) return;
    *out_ += opening;
    // Field values nest a few levels; deeper ones would need more bits.
    if (depth_ == 64) throw DataError("a value nested deeper than 64 levels");
    // The depth check has to come before this shift, as shifting a 64-bit value by 64 is
    // undefined.
    firstAtDepth_ |= uint64_t{1} << depth_++;
}

void DataWriter::null() {
    if (!out_) return impl_->place(nullptr), void();
    place(0);
    out_->append("null");
}
void DataWriter::value(bool v) {
    if (!out_) return impl_->place(v), void();
    place(0);
    out_->append(v ? "true" : "false");
}
void DataWriter::value(double v) {
    if (!out_) return impl_->place(v), void();
    place(0);
    Text::number(*out_, v);
}
void DataWriter::value(int64_t v) {
    if (!out_) return impl_->place(v), void();
    place(0);
    // The longest int64, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char buffer[24];
    out_->append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}
void DataWriter::value(std::string_view v) {
    if (!out_) return impl_->place(std::string(v)), void();
    place(0);
    Text::string(*out_, v);
}
void DataWriter::beginArray() {
    if (!out_) return impl_->stack.push_back(&impl_->place(Impl::ojson::array()));
    place('[');
}
void DataWriter::endArray() {
    if (!out_) return impl_->stack.pop_back();
    // The bit of the closed level may stay set after an empty container, since the next one opened
    // at that depth sets it anyway.
    --depth_;
    *out_ += ']';
}
void DataWriter::beginObject() {
    if (!out_) return impl_->stack.push_back(&impl_->place(Impl::ojson::object()));
    place('{');
}
void DataWriter::key(std::string_view k) {
    if (out_) {
        // A key takes the comma like a value does; the flag set below then keeps its value from
        // taking one as well.
        place(0);
        Text::string(*out_, k);
        *out_ += ':';
        afterKey_ = true;
        return;
    }
    impl_->pendingKey = std::string(k);
    impl_->hasKey = true;
}
void DataWriter::endObject() {
    if (!out_) return impl_->stack.pop_back();
    --depth_;
    *out_ += '}';
}

// Text from outside (store keys, names) may not be UTF-8; it is replaced, not refused.
std::string DataWriter::text(int indent) const {
    // Text mode is always compact, so indent only has an effect on the tree form.
    if (out_) return *out_;
    return impl_->root.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}
void* DataWriter::root() { return impl_ ? &impl_->root : nullptr; }
// A buffer to reuse between values. Its content holds only until the next user clears it, so it
// has to be written out before anything else asks for it.
std::string& DataWriter::scratch() { return scratch_ ? *scratch_ : impl_->scratch; }

}  // namespace qf
