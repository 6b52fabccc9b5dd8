#pragma once
// A read-only view of one value of a scene, template or asset file, and a writer for
// dumps. The file format stays behind these two classes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qf {

// Bad data: the loader adds the file and the place in it.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DataValue {
public:
    explicit DataValue(const void* node) : node_(node) {}

    bool isNull() const;
    bool isBool() const;
    bool isNumber() const;
    bool isInteger() const;
    bool isString() const;
    bool isArray() const;
    bool isObject() const;
    // "a number", "a string", ...: for messages.
    std::string kindName() const;

    // Each throws DataError("expected ..., got ...") on the wrong kind.
    bool asBool() const;
    double asNumber() const;
    int64_t asInteger() const;
    std::string asString() const;

    std::size_t size() const;  // array length or member count
    DataValue operator[](std::size_t i) const;
    std::optional<DataValue> member(std::string_view key) const;
    void forEachMember(const std::function<void(std::string_view, DataValue)>& fn) const;

    const void* node() const { return node_; }

private:
    const void* node_;
};

class DataWriter {
public:
    DataWriter();
    // Writes compact text straight into `out` (cleared first), as text() gives it, without
    // building a value; with both strings kept by the caller, steady use allocates nothing.
    DataWriter(std::string& out, std::string& scratch);
    ~DataWriter();
    DataWriter(const DataWriter&) = delete;
    DataWriter& operator=(const DataWriter&) = delete;

    void null();
    void value(bool v);
    void value(double v);
    void value(int64_t v);
    void value(int v) { value(static_cast<int64_t>(v)); }
    void value(float v) { value(static_cast<double>(v)); }
    void value(std::string_view v);
    void value(const char* v) { value(std::string_view(v)); }
    void beginArray();
    void endArray();
    void beginObject();
    void key(std::string_view k);
    void endObject();

    std::string text(int indent = -1) const;
    void* root();  // the built value, for the data module; null when writing text
    // A buffer for a text value put together from parts, passed to value() once complete.
    std::string& scratch();

private:
    struct Impl;
    struct Text;
    void place(char opening);
    std::unique_ptr<Impl> impl_;
    std::string* out_ = nullptr;
    std::string* scratch_ = nullptr;
    uint64_t firstAtDepth_ = 0;  // per open container: nothing written into it yet
    int depth_ = 0;
    bool afterKey_ = false;
};

}  // namespace qf
