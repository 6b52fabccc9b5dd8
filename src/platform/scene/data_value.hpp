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

    std::size_t size() const;              // array length or member count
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
    void* root();  // the built value, for the data module

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qf
